#pragma once
// What the option dialogs of the analysis runs share: rows of a label, an edit and a unit;
// the approach radios; OK, the default button, and Cancel; the hidden lists that carry the
// configuration file and process.lst to disk; and the receiver-file row with its file
// dialog and the radio group that makes the receiver file required.
#include "launchers/AnalysisRun.h"
#include "launchers/ConfigFiles.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

#include <QLineEdit>
#include <functional>
#include <optional>
#include <vector>

// Makes button the default button of form: Enter presses it, unless another button has the
// focus, which Enter then presses.
void MakeDefaultButton(qv::Form &form, QPushButton *button);

// A framed group of radio items laid out in columns; choosing an item (by click or by
// SetItemIndex) runs OnClick.
class TRadioGroup : public qv::GroupBox {
    Q_OBJECT
  public:
    TRadioGroup(QWidget *parent, const QStringList &items, int columns, int width, int height);
    // The chosen item, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    qv::RadioButton *Item(int index) const { return buttons_.at(index); }

    qv::NotifyEvent OnClick;

  private:
    std::vector<qv::RadioButton *> buttons_;
};

// A file-open dialog for an existing file. Filter is "Name|*.a;*.b|Name|*.c"; FilterIndex
// (1-based) is the filter shown first and, after a file is confirmed, the one it was
// chosen under. Execute asks through the user interface.
class TOpenDialog {
  public:
    QString Title;
    QString Filter;
    int FilterIndex = 1;
    QString FileName;
    // Runs when a file is confirmed; canClose false keeps the choice from being taken.
    std::function<void(QObject *sender, bool &canClose)> OnCanClose;

    // True when a file was confirmed; FileName and FilterIndex then hold the choice.
    bool Execute();
};

class TOptionDialog : public qv::Form {
    Q_OBJECT
  public:
    // Each is null where the dialog has no such control.
    qv::Label *Label1 = nullptr; // "User Postion"
    QLineEdit *Latitude = nullptr;
    QLineEdit *Longitude = nullptr;
    QLineEdit *Altitude = nullptr;
    QLineEdit *MaskAngle = nullptr;
    qv::Label *Label5 = nullptr; // "Approach Mode : "
    qv::RadioButton *PARadioButton = nullptr;
    qv::RadioButton *NPARadioButton = nullptr;
    QLineEdit *TimeStep = nullptr;
    qv::Button *Button1 = nullptr; // OK
    qv::Button *Button2 = nullptr; // Cancel

    // The texts and radios that the configuration file carries; SetOptions fills the
    // controls the dialog has.
    qv::runs::ModuleOptions Options() const;
    void SetOptions(const qv::runs::ModuleOptions &options);

    // The hidden lists through which the configuration file and process.lst are written.
    qv::ListBox &ConfigList() const { return *configList_; }
    qv::ListBox &ProcessList() const { return *processList_; }

  protected:
    TOptionDialog(QWidget *owner, const QString &name, const QString &caption, int clientWidth,
                  int clientHeight);

    // Label at the left, the edit, the unit at its right; the edit starts empty.
    QLineEdit *AddEditRow(const char *labelName, const QString &label, const char *editName,
                          const char *unitName, const QString &unit, int top);
    // "User Postion" and the latitude, longitude, altitude and mask-angle rows.
    void AddPositionRows(int top);
    void AddTimeStepRow(int top);
    // "Approach Mode : " and the two radios, neither checked.
    void AddApproachRows(int top);
    // OK (modal result OK, the default button) and Cancel (modal result Cancel; Esc gives
    // the same result through the close box).
    void AddButtons(int top, int okLeft);
    void AddHiddenLists(const char *configName, const char *processName);

  private:
    qv::ListBox *configList_ = nullptr;
    qv::ListBox *processList_ = nullptr;
};

// The dialogs of the four correction-error runs: user position, mask angle and time step.
class TCorrectionDialog : public TOptionDialog {
    Q_OBJECT
  protected:
    TCorrectionDialog(QWidget *owner, const QString &name, const QString &caption, const char *configName,
                      const char *processName);
};

// The dialogs of the protection-level runs, which also name a receiver data file.
class TReceiverFileDialog : public TOptionDialog {
    Q_OBJECT
  public:
    // Null in the dialog whose receiver file is always required.
    qv::Label *Label14 = nullptr; // "Analysis Using:"
    TRadioGroup *RadioGroup1 = nullptr;
    qv::Label *Label13 = nullptr; // "Receiver File Location: "
    QLineEdit *BrowseRxFile = nullptr;
    qv::Button *BrowseButton1 = nullptr;
    TOpenDialog OpenDialog1;

    void BrowseButton1Click(QObject *sender);
    void OpenDialog1CanClose(QObject *sender, bool &canClose);
    // Enables the receiver-file row when "Receiver File" is chosen, disables it when
    // "Tarsel - YUMA files " is; the text stays.
    void RadioGroup1Click(QObject *sender);

    bool ReceiverFileRequired() const;
    // Line 2 of process.lst; nothing when the required receiver file is not given.
    std::optional<QString> ReceiverLine() const;

  protected:
    TReceiverFileDialog(QWidget *owner, const QString &name, const QString &caption, int clientWidth,
                        int clientHeight);
    // "Analysis Using:" and the radio group of the data source, item 0 chosen.
    void AddSourceRows(int top);
    // "Receiver File Location: ", the path edit and "Browse ...".
    void AddReceiverRows(int top);
};

// The parts of a run row that the runs with an option dialog share.
namespace qv::runs {

// Step 2's pre-fill: the fields the module's configuration file in the current folder gives.
void PrefillFromConfig(TOptionDialog &dialog, ModuleConfig config);

// The dialog of a run, kept in global: created anew for every run; before it is shown,
// setUp (caption, enabling rules) and then the pre-fill.
template <class Dialog>
OptionDialog OptionDialogOf(Dialog *&global, ModuleConfig config, std::function<void(Dialog &)> setUp = {}) {
    OptionDialog d = DialogIn(global);
    d.prepare = [config, setUp](RunContext &c) {
        auto &dialog = static_cast<Dialog &>(*c.dialog);
        if (setUp)
            setUp(dialog);
        PrefillFromConfig(dialog, config);
    };
    return d;
}

// process.lst through the dialog's hidden list, failures ignored; the receiver-file
// dialogs add their receiver line and end the run with the warning box when the required
// receiver file is missing.
ProcessListStep DialogProcessList(ProcessListAt at, bool receiverFile);

// Step 4: the configuration file from the dialog's fields into the working folder.
RunHook WriteConfigFromDialog(ModuleConfig config);

} // namespace qv::runs
