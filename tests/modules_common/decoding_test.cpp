// Reading message lines: columns, time stamps, the text routines, fields read from the
// decoded bits (checked against the text routines), the PRN mask and the type 0 rule.
#include "modules/common/QuorvelFunctions.h"

#include <gtest/gtest.h>

#include <random>

using namespace qv::modules;

namespace {

// A message line as the download tool writes it: "120 YY MM DD hh mm ss type hex".
std::string Line(const std::string &stamp, const std::string &type, const std::string &hex)
{
    return "120 " + stamp + " " + type + " " + hex;
}

// 64 digits of "0" with some digits (1-based) replaced.
std::string Hex(std::initializer_list<std::pair<int, char>> digits = {}, char fill = '0')
{
    std::string hex(64, fill);
    for (auto [k, c] : digits)
        hex[std::size_t(k - 1)] = c;
    return hex;
}

// A field read the way the first modules read it: digits to bit text, cut, converted.
int TextField(const std::string &hex, int b, int n, bool twosComplement)
{
    const int first = (b + 3) / 4, last = (b + n - 1 + 3) / 4;
    std::string bits;
    for (int k = first; k <= last; ++k)
        bits += NibbleToBits(HexDigitValue(hex.substr(std::size_t(k - 1), 1)));
    const std::string field = bits.substr(std::size_t(b - 4 * (first - 1) - 1), std::size_t(n));
    if (twosComplement && field[0] == '1')
        return -(BitsToInteger(InvertBits(field.substr(1))) + 1);
    return BitsToInteger(field);
}

} // namespace

TEST(MessageLine, TimeStampsOfValidLines)
{
    struct Case {
        std::string stamp;
        MessageTime time;
        int dayOfYear;
    } cases[] = {
        {"04 12 31 23 59 59", {2004, 12, 31, 23, 59, 59}, 366}, // leap year
        {"05 12 31 00 00 00", {2005, 12, 31, 0, 0, 0}, 365},
        {"99 03 01 12 30 00", {2099, 3, 1, 12, 30, 0}, 60}, // no century window
        {"24 02 29 06 00 00", {2024, 2, 29, 6, 0, 0}, 60},
        {"00 01 01 00 00 00", {2000, 1, 1, 0, 0, 0}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stamp);
        const MessageTime t = GetMessageTime(Line(c.stamp, "2", Hex()));
        EXPECT_EQ(t, c.time);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
        EXPECT_DOUBLE_EQ(t.DayOfYearTime(), c.dayOfYear + t.SecondOfDay() / 86400.0);
    }
}

TEST(MessageLine, ImpossibleOrNonNumericTimeStampsFail)
{
    for (const std::string stamp : {"04 13 01 00 00 00", "04 04 31 00 00 00", "03 02 29 00 00 00",
                                    "04 00 10 00 00 00", "04 01 00 00 00 00", "04 01 01 24 00 00",
                                    "04 01 01 00 60 00", "04 01 01 00 00 60", "04 01 01 1a 00 00",
                                    "0x 01 01 00 00 00", "04 01 01 00 00 -1"}) {
        SCOPED_TRACE(stamp);
        EXPECT_THROW(GetMessageTime(Line(stamp, "2", Hex())), qv::ConvertError);
    }
    EXPECT_THROW(GetMessageTime(""), qv::ConvertError);
    EXPECT_THROW(GetMessageTime("120 04 01 01 00"), qv::ConvertError);
}

TEST(MessageLine, DateTimesCountWholeDaysAcrossMonthsAndYears)
{
    const auto at = [](const std::string &stamp) { return GetMessageTime(Line(stamp, "2", Hex())).DateTime(); };
    EXPECT_DOUBLE_EQ(at("00 01 01 00 00 00"), 36526.0); // days since 30 December 1899
    EXPECT_NEAR((at("05 01 01 00 00 01") - at("04 12 31 23 59 59")) * 86400, 2.0, 1e-6);
    // No daylight-saving shift: the last Sunday of March has 24 hours like any day.
    EXPECT_NEAR((at("24 04 01 00 00 00") - at("24 03 31 00 00 00")) * 24, 24.0, 1e-9);
}

TEST(MessageLine, TypeAndMessageTextColumns)
{
    const std::string line24 = Line("04 01 01 00 00 00", "24", "9A1F");
    EXPECT_EQ(line24[24], ' '); // the blank after the type in column 25
    EXPECT_EQ(GetMessageType(line24), 24);
    EXPECT_EQ(GetMessageHex(line24), "9A1F");
    EXPECT_EQ(GetMessageType(Line("04 01 01 00 00 00", "2", "C6")), 2);
    EXPECT_EQ(GetMessageHex(Line("04 01 01 00 00 00", "2", "C6 7")), "C6 7");
    // No blank after the type: no type, and the remainder as text.
    EXPECT_THROW(GetMessageType("120 04 01 01 00 00 00 2"), qv::ConvertError);
    EXPECT_EQ(GetMessageHex("120 04 01 01 00 00 00 2"), "2");
    EXPECT_EQ(GetMessageHex("120 04 01 01"), "");
    EXPECT_THROW(GetMessageType(Line("04 01 01 00 00 00", "x2", "C6")), qv::ConvertError);
    EXPECT_THROW(GetMessageType(""), qv::ConvertError);
}

// A field that is no number is named in the error line; a damaged one of any length gives
// a line of a few dozen characters, cut at a character.
TEST(ErrorLines, FieldsAreQuotedWholeOrCut)
{
    const std::string x31(31, 'x'), x32(32, 'x');
    const struct {
        const char *name;
        std::string field;
        std::string quoted;
    } cases[] = {
        {"empty", "", "''"},
        {"short", "1a", "'1a'"},
        {"32 bytes", x32, "'" + x32 + "'"},
        {"33 bytes", x32 + "9", "'" + x32 + "...'"},
        {"20 MB", std::string(20 << 20, '7') + "x", "'" + std::string(32, '7') + "...'"},
        {"two-byte character across the cut", x31 + "\xC3\xA9" + x32, "'" + x31 + "...'"},
        {"four-byte character across the cut", x31.substr(1) + "\xF0\x9F\x98\x80" + x32,
         "'" + x31.substr(1) + "...'"},
        {"character ending at the cut", x31.substr(1) + "\xC3\xA9" + x32,
         "'" + x31.substr(1) + "\xC3\xA9...'"},
        {"bytes that are no UTF-8", std::string(40, '\x80'), "'" + std::string(29, '\x80') + "...'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuoteField(c.field), c.quoted);
        // The type field of a message line, as a module reads it.
        try {
            GetMessageType(Line("04 01 01 00 00 00", c.field, Hex()));
            ADD_FAILURE() << "the field was taken as a number";
        } catch (const qv::ConvertError &e) {
            EXPECT_EQ(std::string(e.what()), c.quoted + " is not a valid integer value");
        }
    }
}

TEST(TextRoutines, Contracts)
{
    EXPECT_EQ(HexDigitValue("0"), 0);
    EXPECT_EQ(HexDigitValue("9"), 9);
    EXPECT_EQ(HexDigitValue("A"), 10);
    EXPECT_EQ(HexDigitValue("F"), 15);
    for (std::string_view bad : {"a", "f", "G", "", "10", " "})
        EXPECT_EQ(HexDigitValue(bad), 9999) << bad;
    EXPECT_EQ(NibbleToBits(5), "0101");
    EXPECT_EQ(NibbleToBits(12), "1100");
    EXPECT_EQ(NibbleToBits(0), "0000");
    EXPECT_EQ(NibbleToBits(9999), "10011100001111");
    EXPECT_EQ(BitsToInteger(""), 0);
    EXPECT_EQ(BitsToInteger("1011"), 11);
    EXPECT_EQ(BitsToInteger("1111111111111"), 8191);
    EXPECT_THROW(BitsToInteger("1x"), qv::ConvertError);
    EXPECT_EQ(InvertBits("0110"), "1001");
    EXPECT_EQ(InvertBits("0x1"), "100");
    EXPECT_EQ(IntPow(2, 10), 1024);
    EXPECT_EQ(IntPow(2, 0), 1);
    EXPECT_EQ(IntPow(3, -2), 1);
    EXPECT_EQ(MakeColor(255, 0, 0), 0x0000FFu);
    EXPECT_EQ(MakeColor(0, 255, 0), 0x00FF00u);
    EXPECT_EQ(MakeColor(1, 2, 3), 1u + 2u * 256 + 3u * 65536);
}

TEST(MessageBits, FieldsEqualTheTextRoutinesOnRandomMessages)
{
    std::mt19937 random(7);
    const char *digits = "0123456789ABCDEF";
    for (int m = 0; m < 200; ++m) {
        std::string hex(63, '0');
        for (char &c : hex)
            c = digits[random() % 16];
        MessageBits bits;
        ASSERT_TRUE(bits.FromHex(hex));
        for (int f = 0; f < 50; ++f) {
            const int n = 1 + int(random() % 13);
            const int b = 1 + int(random() % std::uint32_t(228 - n + 1));
            ASSERT_EQ(int(bits.Unsigned(b, n)), TextField(hex, b, n, false)) << hex << " " << b << " " << n;
            if (n >= 2) {
                ASSERT_EQ(bits.Signed(b, n), TextField(hex, b, n, true)) << hex << " " << b << " " << n;
            }
        }
    }
}

TEST(MessageBits, TwosComplementExtremes)
{
    struct Case {
        char d1, d2, d3; // digits 5, 6, 7: bits 17-28
        int value;       // of the 12 bits 17-28
    } cases[] = {{'8', '0', '0', -2048}, {'F', 'F', 'F', -1}, {'7', 'F', 'F', 2047}, {'0', '0', '1', 1}, {'0', '0', '0', 0}};
    for (const Case &c : cases) {
        MessageBits bits;
        ASSERT_TRUE(bits.FromHex(Hex({{5, c.d1}, {6, c.d2}, {7, c.d3}})));
        EXPECT_EQ(bits.Signed(17, 12), c.value);
    }
}

TEST(MessageBits, DamagedTextIsRecognised)
{
    MessageBits bits;
    EXPECT_TRUE(bits.FromHex(std::string(57, 'F')));
    EXPECT_TRUE(bits.FromHex(std::string(57, '0') + "zz")); // after digit 57 nothing is read
    EXPECT_FALSE(bits.FromHex(std::string(56, '0')));
    EXPECT_FALSE(bits.FromHex(""));
    for (char bad : {'a', 'g', ' ', 'G', '\r'}) {
        std::string hex(64, '0');
        hex[30] = bad;
        EXPECT_FALSE(bits.FromHex(hex)) << bad;
    }
}

TEST(PrnMask, BitsFifteenTo224AreThePrns)
{
    // Digit 4 holds bits 13-16: "7" sets 14, 15 and 16; "E" sets 13, 14 and 15.
    struct Case {
        std::string hex;
        std::vector<int> prns;
        int iodp;
    } cases[] = {
        {Hex({{4, '2'}, {56, '1'}}), {1, 210}, 0},
        {Hex({{4, 'C'}}), {}, 0},                          // bits 13 and 14 never count
        {Hex({{4, '7'}, {57, 'C'}}), {1, 2}, 3},           // IODP from bits 225-226
        {Hex({{5, '8'}, {10, '1'}, {57, '4'}}), {3, 26}, 1},
        {Hex({{57, 'F'}, {60, 'F'}}, '0'), {}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        PrnMask mask;
        ASSERT_TRUE(DecodePrnMask(Line("04 01 01 00 00 00", "1", c.hex), mask));
        EXPECT_EQ(mask.prns, c.prns);
        EXPECT_EQ(mask.iodp, c.iodp);
        EXPECT_TRUE(mask.found);
    }
    PrnMask all;
    ASSERT_TRUE(DecodePrnMask(Line("04 01 01 00 00 00", "1", Hex({}, 'F')), all));
    ASSERT_EQ(all.Count(), 210);
    EXPECT_EQ(all.Prn(1), 1);
    EXPECT_EQ(all.Prn(210), 210);
    EXPECT_EQ(all.SlotOf(120), 120);
    EXPECT_EQ((PrnMask{{5, 120}}.SlotOf(120)), 2);
    EXPECT_EQ((PrnMask{{5, 120}}.SlotOf(7)), 0);
}

TEST(PrnMask, DamagedMaskLineLeavesTheMaskUnset)
{
    PrnMask mask;
    EXPECT_FALSE(DecodePrnMask(Line("04 01 01 00 00 00", "1", "9A0" + std::string(50, 'F')), mask));
    EXPECT_FALSE(DecodePrnMask(Line("04 01 01 00 00 00", "1", Hex({{20, 'f'}})), mask));
    EXPECT_FALSE(mask.found);
    EXPECT_EQ(mask.Count(), 0);
    EXPECT_EQ(mask.iodp, -1);
}

TEST(TypeZero, WhichMessagesAreReadAsType2)
{
    // Digits 1-3 (preamble, type) and 57 on are not looked at.
    const std::string zeros = Hex({{1, '9'}, {2, 'A'}, {3, '0'}, {57, 'F'}, {60, '7'}});
    std::string pattern = Hex({{1, 'C'}, {2, '6'}, {3, '0'}}, 'A');
    pattern[3] = '0';
    auto withIodp = [&](char digit5) {
        std::string h = pattern;
        h[4] = digit5; // bits 17-18 are the first two bits of digit 5
        return h;
    };
    struct Case {
        std::string hex;
        int maskIodp;
        bool unusable;
    } cases[] = {
        {zeros, 2, true},
        {zeros, -1, true},
        {withIodp('8'), 2, false}, // IODP field 2 equals the mask IODP
        {withIodp('B'), 2, false}, // only bits 17-18 count: "B" is 10 11
        {withIodp('4'), 2, true},  // IODP 1
        {withIodp('8'), -1, true}, // no mask: every pattern message is unusable
        {withIodp('8'), 1, true},
        {Hex({{20, '1'}}), 3, false}, // any other content is usable whatever its IODP
        {Hex({{5, 'C'}, {30, 'A'}}), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex + " / " + std::to_string(c.maskIodp));
        MessageBits bits;
        ASSERT_TRUE(bits.FromHex(c.hex));
        EXPECT_EQ(IsUnusableMT0(bits, c.maskIodp), c.unusable);
        EXPECT_EQ(IsUnusableMT0(c.hex, c.maskIodp), c.unusable);
    }
    // Damaged text is never read as type 2: a lower-case "a" is neither "A" nor "0".
    std::string lower = withIodp('8');
    lower[30] = 'a';
    EXPECT_TRUE(IsUnusableMT0(lower, 2));
    EXPECT_TRUE(IsUnusableMT0("", 2));
}
