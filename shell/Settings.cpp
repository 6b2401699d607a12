#include "shell/Settings.h"

#include "platform/core/StringList.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString kDefaultServerAddress = QStringLiteral("192.0.2.10");

const QString kHostName =
    QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*");

bool Matches(const QRegularExpression &form, const QString &text) { return form.match(text).hasMatch(); }

} // namespace

QString InstallationSetting(const QString &key, const QString &fallback, bool (*accept)(const QString &))
{
    const std::optional<QString> value = SettingsValue(kInstallationSettingsFile, key);
    return value && accept(*value) ? *value : fallback;
}

std::optional<QString> SettingsValue(const QString &path, const QString &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Taken literally: a notice may hold commas, semicolons, quotes and backslashes. The
    // last line of the key counts, as a later line overrides an earlier one.
    std::optional<QString> value;
    for (const QString &line : qv::SplitLines(text)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u';') || trimmed.startsWith(u'#') || trimmed.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            value = line.mid(equals + 1).trimmed();
    }
    return value;
}

bool IsHostName(const QString &text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(kHostName));
    // A name whose last label is a number is read by URL openers as an IPv4 address, with
    // "010" as octal and "0x10" as hex: such a name must be a plain dotted address.
    static const QRegularExpression endsInNumber(QStringLiteral("(?:^|\\.)(?:\\d+|0[xX][0-9A-Fa-f]*)$"));
    return Matches(form, text) && (!Matches(endsInNumber, text) || IsDottedIpv4(text));
}

bool IsDottedIpv4(const QString &text)
{
    // No leading zero: URL openers and resolvers read "010" as octal 8, another target.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})\\.(0|[1-9]\\d{0,2})")));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

bool IsMailAddress(const QString &text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_+-]+(?:\\.[A-Za-z0-9_+-]+)*@") + kHostName));
    return Matches(form, text);
}

bool IsNonEmpty(const QString &text) { return !text.isEmpty(); }

QString MessageServerAddress()
{
    return InstallationSetting(QStringLiteral("MessageServerAddress"), kDefaultServerAddress, IsDottedIpv4);
}
