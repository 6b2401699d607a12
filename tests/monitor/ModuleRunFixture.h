#pragma once
// A module program run in a fresh working folder: fixture files written with CR LF, the
// console lines captured, the charts looked at. Shared by the QV_MONITOR and QV_LTC tests.
#include "modules/common/ModuleProgram.h"
#include "standins/broadcast/SbasEncoder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace qv::testing {

// A message line of GEO PRN 120 at a time of 1 June 2024 (day of year 153).
inline std::string Line(int hour, int minute, int second, const sbas::MessageFields &fields)
{
    return sbas::MessageLine(120, {2024, 6, 1, hour, minute, second}, fields);
}

inline std::string MaskLine(std::vector<int> prns, int iodp = 0)
{
    return Line(0, 0, 0, sbas::PrnMask{std::move(prns), iodp});
}

class ModuleRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    static void WriteLines(const std::string &name, const std::vector<std::string> &lines)
    {
        std::ofstream out(name, std::ios::binary);
        for (const std::string &l : lines)
            out << l << "\r\n";
    }

    // Runs the program with the given arguments; returns its console lines.
    static std::vector<std::string> Run(const modules::ModuleProgram &program, std::vector<std::string> args = {})
    {
        std::vector<std::string> argvText{"module"};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        char *buffer = nullptr;
        std::size_t size = 0;
        std::FILE *out = open_memstream(&buffer, &size);
        EXPECT_EQ(modules::RunModule(int(argvText.size()), argv.data(), program, out), 0);
        std::fclose(out);
        const std::string text(buffer, size);
        std::free(buffer);
        std::vector<std::string> lines;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t end = text.find("\r\n", pos);
            EXPECT_NE(end, std::string::npos) << "a console line without CR LF";
            if (end == std::string::npos)
                break;
            lines.push_back(text.substr(pos, end - pos));
            pos = end + 2;
        }
        return lines;
    }

    // The console lines of a run over one file that draws nothing and says so.
    static std::vector<std::string> NoGraphRun(const std::string &name, const std::string &said)
    {
        return {" ", name + ": Reading input file(s)...", name + ": Reading file 1 / 1", name + ": Processing data...",
                said, name + ": Processing finished"};
    }

    // A period of one file that holds nothing to draw, and the line that says why.
    struct NoGraphCase {
        const char *name;
        std::vector<std::string> lines;
        const char *said;
    };
    // Message types 18 and 26 only: neither a mask nor anything a module charts.
    static std::vector<std::string> IgpMaskAndDelaysOnly()
    {
        return {Line(0, 0, 1, sbas::IgpMask{}), Line(0, 0, 2, sbas::IonosphericDelays{})};
    }
    // Each case run alone: no chart, and the line between the processing and the end.
    static void ExpectNoGraph(const modules::ModuleProgram &program, const std::vector<NoGraphCase> &cases)
    {
        for (const NoGraphCase &c : cases) {
            SCOPED_TRACE(c.name);
            WriteLines("a.ems", c.lines);
            WriteLines("downloaded.lst", {"a.ems"});
            EXPECT_EQ(Run(program), NoGraphRun(program.name, c.said));
            EXPECT_TRUE(Images().isEmpty());
        }
    }

    static bool Exists(const QString &path) { return QFile::exists(path); }
    static QStringList Images() { return QDir("img").entryList(QDir::Files, QDir::Name); }

    // Whether a saved chart holds a pixel of exactly this colour.
    static bool HasPixel(const QString &path, QRgb color)
    {
        const QImage image = QImage(path).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((row[x] & 0xFFFFFF) == (color & 0xFFFFFF))
                    return true;
        }
        return false;
    }

private:
    QTemporaryDir dir_;
    QString previous_;
};

} // namespace qv::testing
