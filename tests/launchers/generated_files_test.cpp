// Links at the names of the files that the program writes: what a run makes anew replaces
// the link and leaves what it leads to alone; a settings file that a user links on purpose
// is written where its link leads.
#include "launchers/ConfigFiles.h"
#include "platform/gui/Controls.h"
#include "tests/launchers/RunFixture.h"

#include <QFileInfo>
#include <functional>

namespace {

using GeneratedFiles = AnalysisRunFixture;

TEST_F(GeneratedFiles, WhatARunMakesReplacesALinkAndLinkedSettingsAreWrittenThrough)
{
    QImage graph(640, 500, QImage::Format_RGB32);
    graph.fill(Qt::white);
    ASSERT_TRUE(graph.save("graph.png"));
    DownloadSucceeds();
    // replaced means the run's output takes the place of the link itself; otherwise the run writes
    // into the file the link leads to.
    struct Link {
        QString entry;
        bool replaced; // else written through
    };
    const struct {
        const char *name;
        std::function<void()> act;
        std::vector<Link> links; // those in img are made by the module
    } cases[] = {
        {"distribution run: the crop and the stamp of the module's graph",
         [] { MainFrm->MnuMTDistribution->trigger(); },
         {{"img/hist_mt.png.bmp", true}, {"Tarsel_download.cfg", false}}},
        {"message-loss run: the stamp of the module's graph",
         [] { MainFrm->BtnMsgGaps->click(); },
         {{"img/QV_MT_GAP_1.bmp", true}}},
        {"degradation-factor run: process.lst, the converted copy and its stamp",
         [] { MainFrm->BtnFCDF->click(); },
         {{"img/QV_FCDF_PRN120.png.bmp", true}, {"process.lst", true}, {"Tarsel_download.cfg", false}}},
        {"the window's period settings",
         [] {
             // Every field gets "5", so the saved file differs from the user's text at the target.
             for (qv::ComboBox *field :
                  {MainFrm->D0, MainFrm->Y0, MainFrm->HH0, MainFrm->D1, MainFrm->Y1, MainFrm->HH1})
                 field->SetText("5");
             MainFrm->SaveSettings();
         },
         {{"frmwrk.cnf", false}}},
        {"a module's settings",
         [] {
             qv::ListBox hidden(nullptr);
             // An empty list and a detached list box are enough for the module settings file to be
             // written.
             qv::runs::WriteModuleConfig(qv::runs::ModuleConfig::XPL, {}, hidden, QDir::currentPath());
         },
         {{"QV_XPL.cfg", false}}},
    };
    // Each case gets its own numbered subfolder (0, 1, 2 and so on), so targets of different cases
    // never share a file.
    QTemporaryDir outsideFolders; // one for each case
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QDir outside(outsideFolders.filePath(QString::number(n++)));
        ASSERT_TRUE(outside.mkpath("."));
        QByteArray moduleLinks; // the modules leave links where their graphs go
        std::vector<QByteArray> before;
        for (const Link &link : c.links) {
            const QString target = outside.filePath(QFileInfo(link.entry).fileName());
            // Links in img are left to the module script, so they exist when the module has run.
            // Settings links are made here, before the run starts.
            if (link.entry.startsWith("img/")) {
                qv::SaveBitmapFile(graph, target, qv::AtLink::Replace); // a picture of the user's
                moduleLinks += "ln -s '" + target.toUtf8() + "' '" + link.entry.toUtf8() + "'\n";
            } else {
                QFile file(target);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("the user's own settings\r\n");
                file.close();
                QFile::remove(link.entry);
                ASSERT_TRUE(QFile::link(target, link.entry));
            }
            // The target's bytes before the run, to compare against afterwards.
            before.push_back(FileBytes(target));
        }
        StandIn("QV_MT_Distrib", moduleLinks);
        StandIn("QV_MT_GAP", moduleLinks);
        StandIn("QV_FCDF", "cp graph.png img/QV_FCDF_PRN120.png\n" + moduleLinks);
        MainFrm->Status->Lines().Clear();

        c.act();

        EXPECT_FALSE(StatusText().contains("ERROR")) << StatusText().toStdString();
        EXPECT_TRUE(ui_.errors.isEmpty()) << ui_.errors.join('\n').toStdString();
        for (std::size_t i = 0; i < c.links.size(); ++i) {
            const Link &link = c.links[i];
            SCOPED_TRACE(link.entry.toStdString());
            const QString target = outside.filePath(QFileInfo(link.entry).fileName());
            // A replaced entry must no longer be a link, and a written-through entry must still be
            // one.
            EXPECT_EQ(QFileInfo(link.entry).isSymLink(), !link.replaced);
            if (link.replaced) {
                // The output replaced the link as a regular file, and the user's picture at the
                // target stays byte for byte the same.
                EXPECT_EQ(FileBytes(target), before[i]) << "the file the link led to is left alone";
                EXPECT_TRUE(QFileInfo(link.entry).isFile());
            } else {
                // The settings were written through the link, so the target no longer holds the
                // user's text.
                EXPECT_NE(FileBytes(target), before[i]) << "written where the link leads";
            }
        }
    }
}

} // namespace
