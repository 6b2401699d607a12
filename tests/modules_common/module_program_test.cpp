// The main block shared by the module programs: the two passes over downloaded.lst, the
// console lines, the failure lines and the exit code, run in-process with a module of
// the test's own that records what it is handed.
#include "modules/common/ModuleProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv::modules;
namespace fs = std::filesystem;

namespace {

// A type 1 line whose mask holds PRN 1 (and prn2 when given) with the IODP.
std::string MaskLine(int iodp, bool secondPrn = false)
{
    std::string hex(64, '0');
    hex[3] = secondPrn ? '3' : '2'; // bits 15 (PRN 1) and 16 (PRN 2)
    hex[56] = "048C"[iodp];
    return "120 04 01 01 00 00 00 1 " + hex;
}

std::string DataLine(int second)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "120 04 01 01 00 00 %02d 2 ", second);
    return stamp + std::string(64, '0');
}

struct RunResult {
    std::vector<std::string> lines; // console lines without their CR LF
    std::string raw;
    std::vector<std::string> decoded; // lines handed to the decoder
    PrnMask mask;
    std::size_t reserved = 0;
    bool imgExistedAtCharts = false;
    bool tablesCreated = false;
};

// A temporary working folder made current for one test.
class ModuleProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("qv_module_program_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override
    {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    static void Write(const std::string &name, const std::string &text)
    {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string Lines(std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const auto &l : lines)
            text += l + "\r\n";
        return text;
    }

    RunResult Run(std::vector<std::string> args = {}, bool printFailureMessage = false)
    {
        RunResult r;
        ModuleProgram program;
        program.name = "QV_TEST";
        program.printFailureMessage = printFailureMessage;
        program.createTables = [&](const PrnMask &mask, std::size_t reserved) {
            r.mask = mask;
            r.reserved = reserved;
            r.tablesCreated = true;
        };
        program.decodeLine = [&](std::string_view line) {
            GetMessageTime(line); // fails as the real decoders do
            r.decoded.emplace_back(line);
            if (GetMessageType(line) == 1)
                return LineOutcome::NoRow;
            MessageBits bits;
            return bits.FromHex(GetMessageHex(line)) ? LineOutcome::Row : LineOutcome::Damaged;
        };
        program.drawCharts = [&](Console &console) {
            r.imgExistedAtCharts = fs::is_directory("img");
            console.Line("QV_TEST: chart");
        };
        std::vector<char *> argv{const_cast<char *>("QV_TEST")};
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::FILE *out = std::tmpfile();
        EXPECT_EQ(RunModule(int(argv.size()) - 1, argv.data(), program, out), 0);
        std::rewind(out);
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
            r.raw.append(buffer, n);
        std::fclose(out);
        ForEachLine(r.raw, [&](std::string_view l) {
            r.lines.emplace_back(l);
            return true;
        });
        if (r.raw.empty())
            r.lines.clear();
        return r;
    }

    fs::path old_, dir_;
};

const std::vector<std::string> kStart{" ", "QV_TEST: Reading input file(s)..."};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST_F(ModuleProgramTest, AnyArgumentDoesNothing)
{
    Write("downloaded.lst", Lines({"a.ems"}));
    const RunResult r = Run({"x"});
    EXPECT_EQ(r.raw, "");
    EXPECT_FALSE(r.tablesCreated);
    EXPECT_FALSE(fs::exists("img"));
}

TEST_F(ModuleProgramTest, MissingListGivesOnlyTheFileFailureLine)
{
    const RunResult r = Run();
    EXPECT_EQ(r.raw, "ERROR: File not found, processing aborted\r\n");
}

TEST_F(ModuleProgramTest, WholeRunLinesEndWithCrLf)
{
    Write("a.ems", Lines({DataLine(0), MaskLine(1), DataLine(1)}));
    Write("downloaded.lst", "a.ems\n"); // a list with LF line ends reads the same
    const RunResult r = Run();
    EXPECT_EQ(r.raw, " \r\nQV_TEST: Reading input file(s)...\r\nQV_TEST: Reading file 1 / 1\r\n"
                     "QV_TEST: Processing data...\r\nQV_TEST: chart\r\nQV_TEST: Processing finished\r\n");
    EXPECT_EQ(r.decoded.size(), 3u);
    EXPECT_EQ(r.mask.prns, std::vector<int>{1});
    EXPECT_EQ(r.mask.iodp, 1);
    EXPECT_EQ(r.reserved, 3u) << "room for every line of the listed file";
    EXPECT_TRUE(r.imgExistedAtCharts);
}

// Message files and download lists as other tools write them: the same lines with CR LF,
// LF, CR alone, CR CR LF (a CR LF file copied once more in text mode) or all of them mixed
// are found, decoded and counted alike.
TEST_F(ModuleProgramTest, EveryLineEndingGivesTheSameRun)
{
    const std::vector<std::string> a{DataLine(0), MaskLine(1), DataLine(1), DataLine(2)};
    const std::vector<std::string> b{DataLine(3), DataLine(4)};
    auto text = [](const std::vector<std::string> &lines, std::vector<std::string> ends) {
        std::string t;
        for (std::size_t i = 0; i < lines.size(); ++i)
            t += lines[i] + ends[i % ends.size()];
        return t;
    };
    Write("a.ems", text(a, {"\r\n"}));
    Write("b.ems", text(b, {"\r\n"}));
    Write("downloaded.lst", Lines({"a.ems", "b.ems"}));
    const RunResult expected = Run();
    ASSERT_EQ(expected.decoded.size(), 6u);
    ASSERT_EQ(expected.mask.iodp, 1);

    const std::vector<std::vector<std::string>> endings = {
        {"\n"}, {"\r"}, {"\r", "\n", "\r\n"}, {"\n", "\r"}, {"\r\r\n"}, {"\r\r\n", "\r", "\r\r\r\n", "\n"}};
    for (const auto &ends : endings) {
        std::string name;
        for (const std::string &e : ends)
            for (const char c : e)
                name += c == '\r' ? "CR " : "LF ";
        SCOPED_TRACE(name);
        Write("a.ems", text(a, ends));
        Write("b.ems", text(b, ends));
        Write("downloaded.lst", text({"a.ems", "b.ems"}, ends));
        const RunResult r = Run();
        EXPECT_EQ(r.lines, expected.lines);
        EXPECT_EQ(r.decoded, expected.decoded);
        EXPECT_EQ(r.mask.prns, expected.mask.prns);
        EXPECT_EQ(r.mask.iodp, expected.mask.iodp);
        EXPECT_GE(r.reserved, r.decoded.size());
    }
}

TEST_F(ModuleProgramTest, ErrorLineStopsDecodingButFilesAfterItMustOpen)
{
    Write("a.ems", Lines({DataLine(1)}));
    Write("b.ems", Lines({DataLine(2), MaskLine(2)}));
    Write("c.ems", Lines({DataLine(3)}));
    Write("d.ems", Lines({DataLine(4)}));
    Write("downloaded.lst", Lines({"a.ems", "b.ems", "ERROR: no data", "c.ems", "d.ems", "ERROR:"}));
    RunResult r = Run();
    EXPECT_EQ(r.lines, Join(kStart, {"QV_TEST: Reading file 1 / 4", "QV_TEST: Reading file 2 / 4",
                                     "ERROR: No input data available", "ERROR: No input data available",
                                     "QV_TEST: Message time steps back 1 time(s), first in b.ems line 2: "
                                     "2004-01-01 00:00:00 after 2004-01-01 00:00:02",
                                     "QV_TEST: Processing data...", "QV_TEST: chart", "QV_TEST: Processing finished"}));
    EXPECT_EQ(r.decoded, (std::vector<std::string>{DataLine(1), DataLine(2), MaskLine(2)}));
    EXPECT_EQ(r.reserved, 5u) << "room for every line of the listed files, also those not decoded";
    EXPECT_EQ(r.mask.iodp, 2);

    fs::remove("d.ems");
    r = Run();
    EXPECT_EQ(r.lines, Join(kStart, {"ERROR: File not found, processing aborted"}));
    EXPECT_TRUE(r.decoded.empty());
}

TEST_F(ModuleProgramTest, ListStartingWithAnErrorLineStillCharts)
{
    Write("downloaded.lst", Lines({"ERROR: no data"}));
    const RunResult r = Run();
    EXPECT_EQ(r.lines, Join(kStart, {"ERROR: No input data available", "QV_TEST: Processing data...",
                                     "QV_TEST: chart", "QV_TEST: Processing finished"}));
    EXPECT_FALSE(r.mask.found);
    EXPECT_EQ(r.mask.iodp, -1);
}

TEST_F(ModuleProgramTest, ErrorLinesAreRecognisedOnlyInUpperCaseAtTheStart)
{
    Write("error: a", Lines({DataLine(1)}));
    Write("downloaded.lst", Lines({"error: b", " ERROR:"}));
    EXPECT_EQ(Run().lines, Join(kStart, {"ERROR: File not found, processing aborted"}));
}

TEST_F(ModuleProgramTest, EmptyListLineNamesNoFileThatOpens)
{
    Write("a.ems", Lines({DataLine(1)}));
    for (const std::string list : {"a.ems\r\n\r\n", "", "\r\na.ems\r\n"}) {
        Write("downloaded.lst", list);
        EXPECT_EQ(Run().lines, Join(kStart, {"ERROR: File not found, processing aborted"})) << list;
    }
}

// Only a readable regular file opens: a folder (which fopen would open) or a pipe (on
// which it would wait) ends the run in pass 1, before anything is decoded, whether the
// mask search reads it or only opens it.
TEST_F(ModuleProgramTest, ListedFolderOrPipeEndsTheRunBeforeDecoding)
{
    Write("a.ems", Lines({MaskLine(1), DataLine(1)}));
    fs::create_directory("folder.ems");
    ASSERT_EQ(::mkfifo("pipe.ems", 0644), 0);
    const std::vector<std::vector<std::string>> lists = {
        {"folder.ems", "a.ems"}, {"a.ems", "folder.ems"}, {"pipe.ems", "a.ems"}, {"a.ems", "pipe.ems"}};
    for (const auto &list : lists) {
        SCOPED_TRACE(list[0] + ", " + list[1]);
        Write("downloaded.lst", Lines({list[0], list[1]}));
        const RunResult r = Run();
        EXPECT_EQ(r.lines, Join(kStart, {"ERROR: File not found, processing aborted"}));
        EXPECT_FALSE(r.tablesCreated);
        EXPECT_TRUE(r.decoded.empty());
    }
}

// The rows reserved depend on the bytes listed, not on how the lines are split into files,
// and cover every line long enough to be decoded, the last one of a file also without its
// line end.
TEST_F(ModuleProgramTest, ReservedRowsCoverEveryLineHoweverTheFilesAreSplit)
{
    std::vector<std::string> day{MaskLine(1)};
    for (int s = 1; s < 12; ++s)
        day.push_back(DataLine(s));
    auto text = [&](std::size_t from, std::size_t to, bool lastLineEnd) {
        std::string t;
        for (std::size_t i = from; i < to; ++i)
            t += day[i] + (i + 1 < to || lastLineEnd ? "\r\n" : "");
        return t;
    };
    struct Case {
        std::vector<std::size_t> cuts; // where one file ends and the next begins
        bool lastLineEnd;
    };
    const std::size_t oneFile = day.size() * (day[0].size() + 2) / kShortestDecodedLine;
    for (const Case &c : {Case{{}, true}, Case{{}, false}, Case{{4}, false}, Case{{1, 2, 3, 6, 11}, true},
                          Case{{1, 2, 3, 6, 11}, false}}) {
        std::vector<std::string> names;
        std::size_t from = 0;
        std::vector<std::size_t> ends = c.cuts;
        ends.push_back(day.size());
        for (const std::size_t to : ends) {
            names.push_back("f" + std::to_string(names.size()) + ".ems");
            Write(names.back(), text(from, to, c.lastLineEnd));
            from = to;
        }
        std::string list;
        for (const auto &n : names)
            list += n + "\r\n";
        Write("downloaded.lst", list);
        const RunResult r = Run();
        EXPECT_EQ(r.decoded.size(), day.size()) << names.size() << " files";
        EXPECT_GE(r.reserved, day.size()) << names.size() << " files";
        EXPECT_EQ(r.reserved, oneFile) << names.size() << " files";
    }
}

TEST_F(ModuleProgramTest, FirstMaskOfTheRunHoldsAndAnEmptyLineEndsTheSearchInAFile)
{
    // In a.ems the mask lies after an empty line: the search goes on in b.ems, whose
    // first mask counts; the later one with another IODP changes nothing.
    Write("a.ems", Lines({DataLine(1), "", MaskLine(3)}));
    Write("b.ems", Lines({MaskLine(1, true), MaskLine(2)}));
    Write("downloaded.lst", Lines({"b.ems"}));
    RunResult r = Run();
    EXPECT_EQ(r.mask.prns, (std::vector<int>{1, 2}));
    EXPECT_EQ(r.mask.iodp, 1);

    Write("downloaded.lst", Lines({"a.ems", "b.ems"}));
    r = Run();
    EXPECT_EQ(r.mask.iodp, 1);
    // Pass 2 hands the empty line over; its time stamp is no number.
    EXPECT_EQ(r.lines, Join(kStart, {"QV_TEST: Reading file 1 / 2", "ERROR: Processing aborted"}));
}

TEST_F(ModuleProgramTest, EmptyMessageFileEndsTheRunAsAnEmptyLine)
{
    Write("a.ems", "");
    Write("downloaded.lst", Lines({"a.ems"}));
    EXPECT_EQ(Run().lines, Join(kStart, {"QV_TEST: Reading file 1 / 1", "ERROR: Processing aborted"}));
}

TEST_F(ModuleProgramTest, FailureMessageIsPrintedWhenTheModuleAsks)
{
    Write("a.ems", Lines({"120 04 01 01 1a 00 00 2 00"}));
    Write("downloaded.lst", Lines({"a.ems"}));
    EXPECT_EQ(Run({}, true).lines, Join(kStart, {"QV_TEST: Reading file 1 / 1", "'1a' is not a valid integer value",
                                                  "ERROR: Processing aborted"}));
}

// A type field of megabytes (a damaged file) ends the run with lines of a few dozen
// characters, whether the module prints the failure's own message or not.
TEST_F(ModuleProgramTest, HugeDamagedFieldGivesShortErrorLines)
{
    const std::string field(20 << 20, '9');
    Write("a.ems", Lines({"120 04 01 01 00 00 00 " + field + " 00"}));
    Write("downloaded.lst", Lines({"a.ems"}));
    const std::string quoted = "'" + field.substr(0, kQuotedFieldLength) + "...'";
    EXPECT_EQ(Run({}, true).lines,
              Join(kStart, {quoted + " is not a valid integer value", "ERROR: Processing aborted"}));
    EXPECT_EQ(Run({}, false).lines, Join(kStart, {"ERROR: Processing aborted"}));
}

TEST_F(ModuleProgramTest, DamagedLinesAreSkippedAndCountedOnce)
{
    // A damaged mask line is passed over in the search, and the next one is taken.
    const std::string damagedMask = "120 04 01 01 00 00 00 1 " + std::string(40, '0');
    std::string lower = DataLine(2);
    lower[40] = 'a';
    Write("a.ems", Lines({damagedMask, MaskLine(2), DataLine(1), lower, DataLine(3) + "G"}));
    Write("downloaded.lst", Lines({"a.ems"}));
    const RunResult r = Run();
    EXPECT_EQ(r.mask.iodp, 2);
    EXPECT_EQ(r.lines, Join(kStart, {"QV_TEST: Reading file 1 / 1",
                                     "QV_TEST: Skipped 2 message line(s) whose hexadecimal text is damaged",
                                     "QV_TEST: Processing data...", "QV_TEST: chart", "QV_TEST: Processing finished"}));
}

// A line stamped earlier than the line read before it steps back, in one file or from
// one file to the next; a later stamp never does, whichever of its fields is smaller.
// The run says how often and where the first step is, and goes on.
TEST_F(ModuleProgramTest, TimeThatStepsBackIsCountedAndItsFirstPlaceNamed)
{
    const auto at = [](const char *stamp) { return std::string("120 ") + stamp + " 2 " + std::string(64, '0'); };
    struct Case {
        const char *name;
        std::vector<std::string> a, b; // the two listed files
        std::vector<std::string> said; // between the reading and the processing
    };
    const Case cases[] = {
        {"later stamps and equal ones",
         {at("15 02 15 15 59 59"), at("15 02 15 16 00 00"), at("15 02 15 16 00 00")},
         {at("15 02 28 23 59 59"), at("15 03 01 00 00 00"), at("16 01 01 00 00 00")},
         {}},
        {"an hour held twice, then a file listed before its predecessor",
         {at("15 02 15 15 40 59"), at("15 02 15 15 00 00"), at("15 02 15 15 00 01")},
         {at("15 02 15 14 59 59")},
         {"QV_TEST: Message time steps back 2 time(s), first in a.ems line 2: 2015-02-15 15:00:00 after "
          "2015-02-15 15:40:59"}},
        {"back across files only",
         {at("15 02 15 15 00 00")},
         {at("15 02 14 23 00 00"), at("15 02 15 16 00 00")},
         {"QV_TEST: Message time steps back 1 time(s), first in b.ems line 1: 2015-02-14 23:00:00 after "
          "2015-02-15 15:00:00"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string a, b;
        for (const std::string &l : c.a)
            a += l + "\r\n";
        for (const std::string &l : c.b)
            b += l + "\r\n";
        Write("a.ems", a);
        Write("b.ems", b);
        Write("downloaded.lst", Lines({"a.ems", "b.ems"}));
        const RunResult r = Run();
        EXPECT_EQ(r.decoded.size(), c.a.size() + c.b.size());
        EXPECT_EQ(r.lines, Join(Join(kStart, {"QV_TEST: Reading file 1 / 2", "QV_TEST: Reading file 2 / 2"}),
                                Join(c.said, {"QV_TEST: Processing data...", "QV_TEST: chart",
                                              "QV_TEST: Processing finished"})));
    }
}

// The line of a run without a graph names every kind of message the period lacked, and
// gives the module's own reason only when it lacked none.
TEST(ModuleNoGraph, NamesWhatThePeriodLacked)
{
    PrnMask found;
    found.found = true;
    const struct {
        bool maskFound, hasData;
        const char *said;
    } cases[] = {
        {false, false, "QV_X: no graph drawn: the period holds no PRN mask (message type 1) and no ducks (type 99)"},
        {false, true, "QV_X: no graph drawn: the period holds no PRN mask (message type 1)"},
        {true, false, "QV_X: no graph drawn: the period holds no ducks (type 99)"},
        {true, true, "QV_X: no graph drawn: no duck is yellow"},
    };
    for (const auto &c : cases) {
        char *buffer = nullptr;
        std::size_t size = 0;
        std::FILE *out = open_memstream(&buffer, &size);
        Console console(out);
        ReportNoGraph(console, "QV_X", c.maskFound ? found : PrnMask{}, c.hasData, "ducks (type 99)", "no duck is yellow");
        std::fclose(out);
        EXPECT_EQ(std::string(buffer, size), std::string(c.said) + "\r\n");
        std::free(buffer);
    }
}

TEST_F(ModuleProgramTest, ClosedConsolePipeEndsTheRunWithoutASignal)
{
    Write("a.ems", Lines({DataLine(1)}));
    Write("downloaded.lst", Lines({"a.ems"}));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    std::FILE *out = ::fdopen(fds[1], "w");
    ModuleProgram program;
    program.name = "QV_TEST";
    bool decoded = false;
    program.createTables = [](const PrnMask &, std::size_t) {};
    program.decodeLine = [&](std::string_view) {
        decoded = true;
        return LineOutcome::Row;
    };
    program.drawCharts = [](Console &) {};
    char name[] = "QV_TEST";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(RunModule(1, argv, program, out), 0); // SIGPIPE would have killed the test
    EXPECT_FALSE(decoded);
    std::fclose(out);
}

// Lines end at CR LF, at a lone LF and at a lone CR; CR LF is one line end, and so is a run
// of CRs that an LF follows, while CRs without an LF after them end a line each. The lines
// of the long cases cross the blocks in which the text is searched at every offset.
TEST(ForEachLine, SplitsAtEveryLineEnd)
{
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\n", {"a"}},
        {"a\r", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
        {"\r\r\n", {""}},
        {"\r\n\r\n", {"", ""}},
        {"a\r\r\nb\n\nc", {"a", "b", "", "c"}},
        {"a\r\r\nb\r\r\n", {"a", "b"}},
        {"a\r\r\r\r\nb", {"a", "b"}},
        {"a\r\r\n\r\r\nb", {"a", "", "b"}},
        {"a\r\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\r", {"a", ""}},
        {"a\r\r\rb\r\r\nc", {"a", "", "", "b", "c"}},
        {"a\r\r\n\rb", {"a", "", "b"}},
        {"\r\r\r", {"", "", ""}},
        {std::string(70, '\r') + "\n" + std::string(70, '\r'), std::vector<std::string>(71, "")},
        {std::string("x\0\r\x8d\x8a\n", 6), {std::string("x\0", 2), "\x8d\x8a"}},
    };
    auto split = [](std::string_view text, int most = 1 << 30) {
        std::vector<std::string> lines;
        ForEachLine(text, [&](std::string_view l) {
            lines.emplace_back(l);
            return int(lines.size()) < most;
        });
        return lines;
    };
    for (const auto &c : cases)
        EXPECT_EQ(split(c.text), c.lines) << testing::PrintToString(c.text);

    // Lines of 0 to 99 characters, their ends taking turns, so that line ends and the two
    // characters of a CR LF fall on every offset of a block.
    for (const char *order : {"\r\n|\n|\r", "\r|\r\n|\n", "\n|\r", "\r\r\n|\r|\n|\r\r\r\n"}) {
        std::vector<std::string> ends;
        for (std::string_view o = order; !o.empty();) {
            const std::size_t bar = o.find('|');
            ends.emplace_back(o.substr(0, bar));
            o = bar == std::string_view::npos ? std::string_view() : o.substr(bar + 1);
        }
        std::vector<std::string> lines;
        std::string text;
        for (int n = 0; n < 100; ++n) {
            std::string line;
            for (int i = 0; i < n; ++i)
                line += char('A' + (n + i) % 26);
            const std::string &end = ends[std::size_t(n) % ends.size()];
            // A CR then an empty line ended by an LF would be one line end.
            if (!text.empty() && text.back() == '\r' && line.empty() && end.back() == '\n')
                continue;
            lines.push_back(line);
            text += line + end;
        }
        EXPECT_EQ(split(text), lines) << order;
        EXPECT_EQ(split(text, 3), std::vector<std::string>(lines.begin(), lines.begin() + 3))
            << "f stops the reading";
    }
}

TEST(ModuleNames, PrnWithThreeDigits)
{
    EXPECT_EQ(Prn3(1), "001");
    EXPECT_EQ(Prn3(7), "007");
    EXPECT_EQ(Prn3(40), "040");
    EXPECT_EQ(Prn3(138), "138");
}
