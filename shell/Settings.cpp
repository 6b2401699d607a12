#include "shell/Settings.h"

#include <QRegularExpression>
#include <QSettings>

namespace {

const QString kHostName =
    QStringLiteral("[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*");

bool Matches(const QRegularExpression &form, const QString &text) { return form.match(text).hasMatch(); }

} // namespace

QString InstallationSetting(const QString &key, const QString &fallback, bool (*accept)(const QString &))
{
    const QSettings settings(kInstallationSettingsFile, QSettings::IniFormat);
    const QString value = settings.value(key).toString().trimmed();
    return accept(value) ? value : fallback;
}

bool IsHostName(const QString &text)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(kHostName));
    return Matches(form, text);
}

bool IsDottedIpv4(const QString &text)
{
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern(QStringLiteral("(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})")));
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
