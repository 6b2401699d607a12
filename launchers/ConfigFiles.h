#pragma once
// The module configuration files of the seven runs with an option dialog: written from the
// dialog after OK for the outside module to read, and read back by the next run of the
// same analysis to pre-fill its dialog. The texts of the dialog go into the file as typed.
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {
class ListBox;
}

namespace qv::runs {

enum class ModuleConfig { IONO, TROPO, VARS, TCOR, XPL, SI, XPLMAP };

// The texts and approach radios of an option dialog that its configuration file carries.
struct ModuleOptions {
    QString latitude;
    QString longitude;
    QString altitude;
    QString maskAngle;
    QString timeStep;
    bool pa = false;  // PARadioButton checked
    bool npa = false; // NPARadioButton checked
};

// "QV_IONO.cfg", ..., "QV_XPL_MAP.cfg".
QString ConfigFileName(ModuleConfig config);

// The almanac host of the url line: the installation setting AlmanacHost when it is a
// plain host name, else the default.
QString AlmanacHost();

// The lines of the file, in file order.
QStringList ConfigFileLines(ModuleConfig config, const ModuleOptions &options, const QString &almanacHost);

// Writes the file into folder through the dialog's hidden list, which is empty again
// afterwards. Throws std::runtime_error when the file cannot be written; an earlier file
// then stays as it was.
void WriteModuleConfig(ModuleConfig config, const ModuleOptions &options, qv::ListBox &hidden,
                       const QString &folder);

// Pre-fill: sets the fields of options that the file at path gives, in the dialog's order
// (latitude, longitude, altitude, mask angle, time step, approach), each at most 25
// characters of its line's value. A line that begins with the prefix the writer puts
// ("latitude = ") gives the text after it unchanged; any other line the text after its
// first "=", blanks at both ends trimmed (nothing without an "="). Reading stops silently
// at the first field the file cannot give; a missing file sets nothing. A protection-level
// file is read by the layout it has, with or without a mode line (told by where its
// latitude line stands, else by its length), so that each field gets its own key's value;
// the approach is the value after the "=" of the mode line, blanks trimmed ("PA" or "NPA").
void ReadModuleConfig(ModuleConfig config, const QString &path, ModuleOptions &options);

// Line 2 of process.lst for a receiver-file dialog: the text of the receiver-file field
// alone when the file is optional; "sbf://" (filter 1) or "oem://" (filter 2) and the text
// when it is required; nothing when it is required and the field is empty.
std::optional<QString> ReceiverFileLine(bool required, const QString &text, int filterIndex);

} // namespace qv::runs
