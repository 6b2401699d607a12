#pragma once
// The IGP selection dialog of the IGP run: which analyses the IGP module makes (monitoring
// status map, GIVE values at selected IGPs, 3-D ionosphere map) and at which ionospheric
// grid points. The IGPs of the eleven bands come from igplist.txt of the working folder;
// OK writes the chosen ones to selected_igp.txt, which the module reads.
#include "platform/gui/Controls.h"
#include "platform/gui/Form.h"

#include <QCheckBox>
#include <QListWidget>
#include <array>

class TFrmIGPSelect : public qv::Form {
    Q_OBJECT
public:
    static constexpr int kBands = 11;
    // The IGPs a band holds, the count the selection is written from: 201 in bands 0 to 7,
    // 200 in band 8, 192 in the polar bands 9 and 10.
    static constexpr std::array<int, kBands> kBandSizes = {201, 201, 201, 201, 201, 201, 201, 201, 200, 192, 192};

    explicit TFrmIGPSelect(QWidget *owner);
    ~TFrmIGPSelect() override;

    // ---- Controls ----
    qv::GroupBox *GroupBox1;
    // Independent check boxes, whatever their names say.
    QCheckBox *RadioButton1; // monitoring status of the IGPs
    QCheckBox *RadioButton2; // GIVE values at the selected IGPs
    QCheckBox *RadioButton3; // 3-D ionosphere map
    QLabel *Label1;
    qv::Label *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11, *Label12;
    QListWidget *Band0, *Band1, *Band2, *Band3, *Band4, *Band5, *Band6, *Band7, *Band8, *Band9, *Band10;
    qv::Button *Button1; // OK
    qv::Button *Button2; // Cancel
    qv::ListBox *selectedlst; // hidden: the lines of selected_igp.txt

    // The list of band 0 to 10.
    QListWidget *BandList(int band) const { return bands_.at(band); }

    // ---- Handlers ----
    // Fills the band lists from igplist.txt; an empty line ends a band.
    void FormCreate(QObject *sender);
    void RadioButton1Click(QObject *sender);
    void RadioButton2Click(QObject *sender);
    void RadioButton3Click(QObject *sender);
    void Button1Click(QObject *sender);
    // Writes the selected IGPs of every band, band by band in list order.
    void SaveSelectedIGPs();

    // The IGP module's command words of the ticked analyses: IGPMAP, GIVEVALUES, IONO3D,
    // in this order.
    QStringList ModuleWords() const;

private:
    // OK is enabled exactly when an analysis is ticked.
    void UpdateOkButton();

    std::array<QListWidget *, kBands> bands_{};
    std::array<qv::Label *, kBands> bandLabels_{};
};

extern TFrmIGPSelect *FrmIGPSelect;
