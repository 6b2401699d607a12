#include "launchers/ConfigFiles.h"

#include "platform/core/StringList.h"
#include "platform/gui/Controls.h"
#include "shell/Settings.h"

#include <utility>
#include <vector>

namespace qv::runs {

namespace {

const QString kDefaultAlmanacHost = QStringLiteral("almanac.example.com");

// The prefixes of the keys whose values come from the dialog, as the writer puts them.
const QString kTimeStep = QStringLiteral("time_step = ");
const QString kMode = QStringLiteral("mode = ");
const QString kLatitude = QStringLiteral("latitude = ");
const QString kLongitude = QStringLiteral("longitude = ");
const QString kHeight = QStringLiteral("height = ");
const QString kElevationMask = QStringLiteral("elevationmask = ");

// A value read back is at most this long.
constexpr int kFieldLength = 25;

bool IsMap(ModuleConfig c) {
    return c == ModuleConfig::XPLMAP;
}
// The two runs whose mode line follows the approach radios.
bool HasApproach(ModuleConfig c) {
    return c == ModuleConfig::XPL || c == ModuleConfig::SI;
}

QString ModuleName(ModuleConfig c) {
    switch (c) {
    case ModuleConfig::IONO:
        return QStringLiteral("QV_IONO");
    case ModuleConfig::TROPO:
        return QStringLiteral("QV_TROPO");
    case ModuleConfig::VARS:
        return QStringLiteral("QV_VARS");
    case ModuleConfig::TCOR:
        return QStringLiteral("QV_TCOR");
    case ModuleConfig::XPL:
        return QStringLiteral("QV_XPL");
    case ModuleConfig::SI:
        return QStringLiteral("QV_SI");
    case ModuleConfig::XPLMAP:
        return QStringLiteral("QV_XPL_MAP");
    }
    return {};
}

// Whether a protection-level file has its mode line, told from the file itself rather than
// from the mode line, which a user may have written in any form: the latitude line stands
// one line lower with it than without it. A file whose latitude line is in neither place
// is judged by its length. layout is the writer's layout with the mode line.
bool HasModeLine(const qv::StringList &file, const QStringList &layout) {
    const int latitudeLine = int(layout.indexOf(kLatitude));
    auto isLatitude = [&file](int line) {
        return line >= 0 && line < file.Count() && file[line].trimmed().startsWith(QStringLiteral("latitude"));
    };
    if (isLatitude(latitudeLine))
        return true;
    if (isLatitude(latitudeLine - 1))
        return false;
    return file.Count() >= layout.size();
}

// The text after the first "=" of a line, blanks at both ends trimmed; nothing when the
// line has no "=".
QString AfterEquals(const QString &line) {
    const qsizetype equals = line.indexOf(u'=');
    return equals < 0 ? QString() : line.mid(equals + 1).trimmed();
}

// The value of a field's line. A line as the writer writes it (its prefix, then the field)
// gives the field's text unchanged, blanks included; any other form, as a user may write
// it ("latitude=40.5", "time_step =60"), gives the text after its first "=", trimmed.
QString ValueOf(const QString &line, const QString &prefix) {
    return line.startsWith(prefix) ? line.mid(prefix.size()) : AfterEquals(line);
}

} // namespace

QString ConfigFileName(ModuleConfig config) {
    return ModuleName(config) + QStringLiteral(".cfg");
}

QString AlmanacHost() {
    return InstallationSetting(QStringLiteral("AlmanacHost"), kDefaultAlmanacHost, IsHostName);
}

QStringList ConfigFileLines(ModuleConfig config, const ModuleOptions &o, const QString &almanacHost) {
    const bool map = IsMap(config);
    // The residual and protection-level files carry the wording and threshold of their own
    // modules; the map has its own threshold.
    const bool residualOrXpl = config == ModuleConfig::VARS || config == ModuleConfig::XPL;
    const bool wideWarn = residualOrXpl || map;
    QString warnThreshold = QStringLiteral("86400");
    if (map)
        warnThreshold = QStringLiteral("140");
    else if (residualOrXpl)
        warnThreshold = QStringLiteral("14400");
    const bool correctionError = config == ModuleConfig::IONO || config == ModuleConfig::TROPO ||
                                 config == ModuleConfig::VARS || config == ModuleConfig::TCOR;

    QStringList l;
    l << QStringLiteral("[processing]") << QStringLiteral("# max. number of threads to be spawned")
      << QStringLiteral("threads = 1") << QString();
    l << QStringLiteral("# number of second between samples") << kTimeStep + o.timeStep << QString();
    if (config == ModuleConfig::SI)
        l << QStringLiteral("#progress print step in percent") << QStringLiteral("progress_step = 1.0")
          << QString();
    l << QStringLiteral("# receiver approach mode. NPA or PA");
    if (!HasApproach(config) || o.pa)
        l << kMode + QStringLiteral("PA");
    else if (o.npa)
        l << kMode + QStringLiteral("NPA");
    l << QString();
    if (map)
        l << QStringLiteral("#progress print step in per cent") << QStringLiteral("progress_step = 1.0")
          << QString();
    l << QStringLiteral("# local directory to store graphs") << QStringLiteral("local_dir = img/")
      << QString();
    l << QStringLiteral("# ip or name of FTP server") << QStringLiteral("ftp_url =") << QString();
    l << QStringLiteral("# FTP server directory") << QStringLiteral("ftp_dir = ") + ModuleName(config) + u'/'
      << QString();
    l << QStringLiteral("# user on FTP server") << QStringLiteral("ftp_user =") << QString();
    l << QStringLiteral("# plain password of user") << QStringLiteral("ftp_pass =") << QString();
    l << QStringLiteral("# available options : local , ftp or local, ftp") << QStringLiteral("output = local")
      << QString();
    l << QStringLiteral("# amount of debug information printed 0 - silent, 10 - all")
      << QStringLiteral("debug_level = 2") << QString();
    l << QStringLiteral("# number of iterations to trigger the computation-may-take-very-long dialog") +
             (wideWarn ? QStringLiteral("  ") : QStringLiteral(" ")) + QStringLiteral("0 always, -1 never")
      << QStringLiteral("warn_threshold = ") + warnThreshold << QString();

    l << QStringLiteral("[plot]") << QStringLiteral("# graph resolution in dots per inch");
    if (map) {
        l << QStringLiteral("dpi = 120") << QString();
        l << QStringLiteral("# graph output format: png, the only format that is converted")
          << QStringLiteral("format = png") << QString();
        l << QStringLiteral("# horizontal and vertical ratio of graph") << QStringLiteral("figsize_x = 16")
          << QStringLiteral("figsize_y = 12") << QString();
    } else {
        l << QStringLiteral("dpi = 80") << QString();
        l << QStringLiteral("# horizontal and vertical ratio of graph") << QStringLiteral("figsize_x = 12")
          << QStringLiteral("figsize_y = 9") << QString();
    }

    l << QStringLiteral("[user]");
    if (map) {
        l << QStringLiteral("south_corner = 25") << QStringLiteral("north_corner = 70")
          << QStringLiteral("lat_step = 10") << QStringLiteral("west_corner = -20")
          << QStringLiteral("east_corner =  30") << QStringLiteral("lon_step = 10") << QString();
        l << kHeight + QStringLiteral("343") << kElevationMask + QStringLiteral("5.0") << QString();
    } else {
        l << kLatitude + o.latitude << kLongitude + o.longitude << kHeight + o.altitude
          << kElevationMask + o.maskAngle << QString();
    }

    const QString urls =
        QStringLiteral("http://%1/ftp/GPS/almanacs/YUMA/ http://%1/ftp/GPS/almanacs/YUMA-Old/")
            .arg(almanacHost);
    l << QStringLiteral("[almanac]")
      << QStringLiteral(
             "# a set of URLs to look for the YUMA almanac - multiple can be specified, delimited by space.")
      << QStringLiteral("url =") + (correctionError ? QStringLiteral("  ") : QStringLiteral(" ")) + urls
      << QStringLiteral("localarchive = yuma/");
    return l;
}

void WriteModuleConfig(ModuleConfig config, const ModuleOptions &options, qv::ListBox &hidden,
                       const QString &folder) {
    qv::StringList &items = hidden.Items();
    // Emptied also when the write fails: the list never carries lines into a later write.
    struct Empty {
        qv::StringList &items;
        ~Empty() { items.Clear(); }
    } empty{items};
    items.Clear();
    for (const QString &line : ConfigFileLines(config, options, AlmanacHost()))
        items.Add(line);
    // A user may keep a module's settings elsewhere and link them here on purpose.
    items.SaveToFileAtomic(folder + u'/' + ConfigFileName(config), qv::AtLink::Follow);
}

void ReadModuleConfig(ModuleConfig config, const QString &path, ModuleOptions &options) {
    qv::StringList file;
    try {
        file.LoadFromFile(path);
    } catch (const std::exception &) {
        return;
    }

    // The line of each key is where the writer puts it. A protection-level file whose mode
    // line is missing (neither radio was checked) is read by the layout without it.
    ModuleOptions layoutOptions;
    layoutOptions.pa = true;
    QStringList layout = ConfigFileLines(config, layoutOptions, QString());
    const int modeLine = int(layout.indexOf(kMode + QStringLiteral("PA")));
    if (HasApproach(config) && !HasModeLine(file, layout)) {
        layoutOptions.pa = false;
        layout = ConfigFileLines(config, layoutOptions, QString());
    }
    auto lineOf = [&layout](const QString &prefix) { return int(layout.indexOf(prefix)); };

    // Each field: its line and its value, or the end of reading.
    auto read = [&file](int line, const QString &prefix, QString &field) {
        if (line < 0 || line >= file.Count())
            return false;
        field = ValueOf(file[line], prefix).left(kFieldLength);
        return true;
    };
    std::vector<std::pair<const QString *, QString *>> fields;
    // The map's position is fixed: its dialog has only the time step.
    if (!IsMap(config))
        fields = {{&kLatitude, &options.latitude},
                  {&kLongitude, &options.longitude},
                  {&kHeight, &options.altitude},
                  {&kElevationMask, &options.maskAngle}};
    fields.push_back({&kTimeStep, &options.timeStep});
    for (const auto &[prefix, field] : fields) {
        if (!read(lineOf(*prefix), *prefix, *field))
            return;
    }
    if (!HasApproach(config) || !layoutOptions.pa)
        return;
    if (modeLine >= file.Count())
        return;
    // So that a hand-written "mode=PA" or "mode  = NPA" counts.
    const QString mode = AfterEquals(file[modeLine]);
    options.pa = mode == QStringLiteral("PA");
    options.npa = mode == QStringLiteral("NPA");
}

std::optional<QString> ReceiverFileLine(bool required, const QString &text, int filterIndex) {
    if (!required)
        return text;
    if (text.isEmpty())
        return std::nullopt;
    return (filterIndex == 2 ? QStringLiteral("oem://") : QStringLiteral("sbf://")) + text;
}

} // namespace qv::runs
