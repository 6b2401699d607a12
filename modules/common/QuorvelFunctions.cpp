/*
 * Parses the columns and time stamp of SBAS message lines and reads the fields of their
 * hexadecimal text. Decimal fields pass through DigitsValue, so the time and type parsers raise
 * ConvertError for bad text. Cut turns a column past the end of a short line into empty text,
 * which then fails the same way instead of reading out of range. MessageBits packs the first 57
 * hexadecimal digits into 64-bit words once, and the PRN mask and type 0 tests read their fields
 * from it by bit number.
 */
#include "modules/common/QuorvelFunctions.h"

#include <algorithm>
#include <array>

namespace qv::modules {

namespace {

// Column 23 holds the type, then a blank, then the hexadecimal text.
constexpr std::size_t kTypeColumn = 22; // 0-based index of column 23

[[noreturn]] void NotAnInteger(std::string_view text)
{
    throw ConvertError(QuoteField(text) + " is not a valid integer value");
}

// The value of a text of decimal digits only, at most limit; ConvertError naming whole
// otherwise (an empty text included).
std::int64_t DigitsValue(std::string_view digits, std::int64_t limit, std::string_view whole)
{
    // The whole text is named in the message, so a signed text like "-" reports "-" and not its
    // empty digit part.
    if (digits.empty())
        NotAnInteger(whole);
    std::int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            NotAnInteger(whole);
        value = value * 10 + (c - '0');
        // Checking after each digit stops the sum at most one digit past limit: at most about 10 x
        // 2^31, far inside int64.
        if (value > limit)
            NotAnInteger(whole);
    }
    return value;
}

// Characters past the end of a text give an empty cut, never a failure.
std::string_view Cut(std::string_view text, std::size_t pos, std::size_t n)
{
    // substr would throw for pos beyond the size; this returns empty text instead.
    return pos >= text.size() ? std::string_view() : text.substr(pos, n);
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // m must be 1 to 12; GetMessageTime checks the month before calling this.
    return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

// Days since 1 January 1970 of a civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(int y, int m, int d)
{
    // Counts from 1 March, so February's leap day falls at the end of the counted year. Trace for
    // 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and 4 x 146097 + 135080 -
    // 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Only upper-case 'A'-'F' are accepted; every other byte maps to -1, which FromHex and
// HexDigitValue take as invalid.
constexpr std::array<std::int8_t, 256> MakeHexTable()
{
    std::array<std::int8_t, 256> t{};
    for (auto &v : t)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        t[std::size_t(c)] = std::int8_t(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        t[std::size_t(c)] = std::int8_t(c - 'A' + 10);
    return t;
}
constexpr auto kHexTable = MakeHexTable();

bool DigitsAll(const MessageBits &bits, int first, int last, int value)
{
    for (int k = first; k <= last; ++k)
        if (bits.Digit(k) != value)
            return false;
    return true;
}

} // namespace

std::string_view GetMessageHex(std::string_view line)
{
    // A line of 22 bytes or fewer gives empty text, which FromHex then rejects as too short.
    const std::string_view rest = Cut(line, kTypeColumn, std::string_view::npos);
    const std::size_t blank = rest.find(' ');
    return blank == std::string_view::npos ? rest : rest.substr(blank + 1);
}

int GetMessageType(std::string_view line)
{
    const std::string_view rest = Cut(line, kTypeColumn, std::string_view::npos);
    const std::size_t blank = rest.find(' ');
    // Without a blank the type text is empty, so DecimalToInt throws instead of reading the
    // hexadecimal digits as a type.
    return DecimalToInt(blank == std::string_view::npos ? std::string_view() : rest.substr(0, blank));
}

std::string QuoteField(std::string_view field)
{
    if (field.size() <= kQuotedFieldLength)
        return "'" + std::string(field) + "'";
    // A UTF-8 character has at most three continuation bytes (10xxxxxx) after its first.
    std::size_t cut = kQuotedFieldLength;
    // Steps back until cut lands on a byte that starts a character. Example: a 3-byte character at
    // bytes 31-33 puts a continuation byte at 32, so cut becomes 31 and the whole character is
    // left out.
    for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(field[cut]) & 0xC0) == 0x80; ++i)
        --cut;
    return "'" + std::string(field.substr(0, cut)) + "...'";
}

int DecimalToInt(std::string_view text)
{
    // Nine digits always fit in an int; a longer text fails before it is summed.
    if (text.size() > 9)
        NotAnInteger(text);
    return int(DigitsValue(text, 999999999, text));
}

int SignedDecimalToInt(std::string_view text)
{
    const bool negative = text.starts_with('-');
    const std::string_view digits = negative || text.starts_with('+') ? text.substr(1) : text;
    // The negative limit is 2147483648, so "-2147483648" gives INT32_MIN, while "+2147483648"
    // fails.
    const std::int64_t value = DigitsValue(digits, negative ? -std::int64_t(INT32_MIN) : INT32_MAX, text);
    return int(negative ? -value : value);
}

int MessageTime::DayOfYear() const
{
    // Example: 1 February gives 31 days after 1 January, plus 1, so 32.
    return int(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1)) + 1;
}

double MessageTime::DayOfYearTime() const
{
    return DayOfYear() + (hour + minute / 60.0 + second / 3600.0) / 24.0;
}

double MessageTime::DateTime() const
{
    // 30 December 1899 is day 0, so 1 January 1900 gives 2.0 and noon adds 0.5.
    return double(DaysFromCivil(year, month, day) - DaysFromCivil(1899, 12, 30)) +
           SecondOfDay() / 86400.0;
}

MessageTime GetMessageTime(std::string_view line)
{
    MessageTime t;
    // Two digits only, so years 2000 to 2099.
    t.year = 2000 + DecimalToInt(Cut(line, 4, 2));
    t.month = DecimalToInt(Cut(line, 7, 2));
    t.day = DecimalToInt(Cut(line, 10, 2));
    t.hour = DecimalToInt(Cut(line, 13, 2));
    t.minute = DecimalToInt(Cut(line, 16, 2));
    t.second = DecimalToInt(Cut(line, 19, 2));
    // The month is tested before DaysInMonth indexes its table with it.
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month))
        throw ConvertError("Invalid argument to date encode");
    if (t.hour > 23 || t.minute > 59 || t.second > 59)
        throw ConvertError("Invalid argument to time encode");
    return t;
}

int HexDigitValue(std::string_view digit)
{
    if (digit.size() == 1 && kHexTable[static_cast<unsigned char>(digit[0])] >= 0)
        return kHexTable[static_cast<unsigned char>(digit[0])];
    return 9999;
}

std::string NibbleToBits(int value)
{
    std::string bits;
    // Collects bits from the least significant end, inserting each at the front. 5 gives "101",
    // padded below to "0101"; 0 gives "" and then "0000".
    for (unsigned v = unsigned(value); v != 0; v >>= 1)
        bits.insert(bits.begin(), char('0' + (v & 1u)));
    if (bits.size() < 4)
        bits.insert(0, 4 - bits.size(), '0');
    return bits;
}

int BitsToInteger(std::string_view bits)
{
    int sum = 0;
    const int n = int(bits.size());
    for (int i = 0; i < n; ++i)
        sum += DecimalToInt(bits.substr(std::size_t(i), 1)) * IntPow(2, n - 1 - i);
    return sum;
}

std::string InvertBits(std::string_view bits)
{
    std::string inverted(bits.size(), '0');
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '0')
            inverted[i] = '1';
    return inverted;
}

int IntPow(int base, int exponent)
{
    int result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= base;
    return result;
}

std::uint32_t MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return std::uint32_t(red) + 256u * green + 65536u * blue;
}

bool MessageBits::FromHex(std::string_view hex)
{
    if (hex.size() < std::size_t(kDigitsRead))
        return false;
    // Digits go into a local buffer and are copied only on success, so a failed decode leaves
    // words_ as it was.
    std::uint64_t words[5] = {};
    for (int k = 0; k < kDigitsRead; ++k) {
        const int v = kHexTable[static_cast<unsigned char>(hex[std::size_t(k)])];
        if (v < 0)
            return false;
        // Sixteen digits per word, the first at the top. Digit 17 (k 16) lands in word 1 at shift
        // 60. Word 4 stays 0 and is only read as the neighbour in Unsigned.
        words[k >> 4] |= std::uint64_t(v) << (60 - 4 * (k & 15));
    }
    std::copy(std::begin(words), std::end(words), words_);
    return true;
}

int PrnMask::SlotOf(int prn) const
{
    // Slots are 1-based positions in prns; a linear search, since the mask holds at most 210 PRNs.
    for (std::size_t i = 0; i < prns.size(); ++i)
        if (prns[i] == prn)
            return int(i) + 1;
    return 0;
}

void DecodePrnMask(const MessageBits &bits, PrnMask &mask)
{
    // Bit 15 stands for PRN 1 and bit 224 for PRN 210. PRNs are appended, so any already in prns
    // stay.
    for (int prn = 1; prn <= 210; ++prn)
        if (bits.Unsigned(prn + 14, 1))
            mask.prns.push_back(prn);
    mask.iodp = int(bits.Unsigned(225, 2));
    mask.found = true;
}

bool DecodePrnMask(std::string_view line, PrnMask &mask)
{
    MessageBits bits;
    if (!bits.FromHex(GetMessageHex(line)))
        return false;
    DecodePrnMask(bits, mask);
    return true;
}

bool IsUnusableMT0(const MessageBits &bits, int maskIodp)
{
    // Digits 4 to 56: the digits after bits 1-12.
    if (DigitsAll(bits, 4, 56, 0))
        return true;
    // Digit 5 is left out of this test; digits 5 and 6 hold bits 17-20, and the IODP read here is
    // bits 17-18.
    return DigitsAll(bits, 6, 56, 0xA) && int(bits.Unsigned(17, 2)) != maskIodp;
}

bool IsUnusableMT0(std::string_view hex, int maskIodp)
{
    MessageBits bits;
    return !bits.FromHex(hex) || IsUnusableMT0(bits, maskIodp);
}

} // namespace qv::modules
