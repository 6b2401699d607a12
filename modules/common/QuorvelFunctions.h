#pragma once
// Reading the downloaded SBAS message files: the columns of a message line, its time
// stamp, and the fields of the 250-bit message held in its hexadecimal text.
//
// Message bits are numbered from 1 (the first preamble bit); hexadecimal digit k of the
// text holds bits 4k-3 to 4k, most significant bit first.
//
// Two ways to the fields exist. The text routines (HexDigitValue, NibbleToBits,
// BitsToInteger, InvertBits, IntPow) work on texts of "0" and "1" as the first version
// of the modules did, and are kept for anyone who needs that form. The decoders use
// MessageBits instead: the text of a line is decoded once and every field is then read
// by shifts, with the same values for valid text, and a text that holds other characters
// or is too short is recognised instead of turning into wrong values.
#include "platform/core/StrToInt.h" // qv::ConvertError, the conversion failure

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::modules {

// ---- Columns of a message line -----------------------------------------------------

// The text after the first blank that follows column 22 (the message in hexadecimal);
// the whole remainder from column 23 when no blank follows.
std::string_view GetMessageHex(std::string_view line);

// The decimal number from column 23 up to the first blank. Throws ConvertError when that
// text is empty (no blank follows column 22) or not a decimal number.
int GetMessageType(std::string_view line);

// A decimal integer written with digits only. Throws ConvertError ("'<text>' is not a
// valid integer value", the text quoted by QuoteField) for an empty text or any other
// character.
int DecimalToInt(std::string_view text);
// A 32-bit decimal integer: an optional "+" or "-" and digits only. Blanks, hexadecimal
// prefixes and values beyond 32 bits are refused with ConvertError.
int SignedDecimalToInt(std::string_view text);

// ---- Error lines -------------------------------------------------------------------

// The most bytes of a field that an error line quotes.
inline constexpr std::size_t kQuotedFieldLength = 32;

// A field as every error line quotes it, between single quotes: a field of at most
// kQuotedFieldLength bytes whole, a longer one cut to its first bytes (never inside a
// UTF-8 character) followed by "...". A damaged file can hold a field of megabytes, and
// the error line that names it is one console line.
std::string QuoteField(std::string_view field);

// ---- Time stamp --------------------------------------------------------------------

// The time stamp of a message line: year 2000 + YY, month, day, hour, minute, second, in
// the calendar without time zone (no daylight-saving time exists for it).
struct MessageTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;

    int DayOfYear() const; // 1 on 1 January
    int SecondOfDay() const { return hour * 3600 + minute * 60 + second; }
    // Day of the year plus the fraction of the day: the x value of the time charts.
    double DayOfYearTime() const;
    // Days since 30 December 1899 with the time as fraction, the date-time values of the
    // message records; differences of two of them are exact to well below a second.
    double DateTime() const;

    friend bool operator==(const MessageTime &, const MessageTime &) = default;
};

// Columns 5-6 (YY), 8-9, 11-12, 14-15, 17-18 and 20-21. Throws ConvertError when a
// field is not a decimal number or the values make no valid date or time.
MessageTime GetMessageTime(std::string_view line);

// The longest time, in days (the unit of the time charts' x), between two neighbouring
// points of a time chart's line that are still joined: fast corrections, UDREIs and
// long-term corrections come far more often in normal service, so a longer silence is a
// gap in the messages and is drawn as one.
inline constexpr double kChartLineBreak = 5.0 / (24 * 60);

// ---- Text routines -----------------------------------------------------------------

// "0".."9", "A".."F" give 0..15; any other text gives 9999.
int HexDigitValue(std::string_view digit);
// The value in base 2, most significant bit first, at least four characters ("0101").
std::string NibbleToBits(int value);
// Sum of digit x 2^e, e = 0 for the last character; each character is read as a decimal
// digit (ConvertError otherwise). An empty text gives 0.
int BitsToInteger(std::string_view bits);
// "0" becomes "1", every other character "0".
std::string InvertBits(std::string_view bits);
// base multiplied exponent times; 1 for an exponent of 0 or less.
int IntPow(int base, int exponent);
// red + 256 x green + 65536 x blue: red in the low byte.
std::uint32_t MakeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// ---- Message bits ------------------------------------------------------------------

class MessageBits {
public:
    // The digits the modules read: bits 1 to 228 (the highest field ends at bit 226).
    static constexpr int kDigitsRead = 57;

    // Decodes the first kDigitsRead digits of a message text. False, with no bits
    // decoded, when the text is shorter or one of them is not "0"-"9" or "A"-"F". What
    // follows digit 57 (the rest of the parity) is not looked at.
    bool FromHex(std::string_view hex);

    // The n-bit unsigned field (n 1 to 32) that starts at bit firstBit.
    std::uint32_t Unsigned(int firstBit, int n) const
    {
        const int index = firstBit - 1;
        const int word = index >> 6, offset = index & 63;
        std::uint64_t v = words_[word] << offset;
        if (offset != 0)
            v |= words_[word + 1] >> (64 - offset);
        return std::uint32_t(v >> (64 - n));
    }
    // The n-bit two's complement field that starts at bit firstBit.
    std::int32_t Signed(int firstBit, int n) const
    {
        const std::uint32_t u = Unsigned(firstBit, n);
        return (u >> (n - 1)) & 1u ? std::int32_t(std::int64_t(u) - (std::int64_t(1) << n))
                                   : std::int32_t(u);
    }
    // Hexadecimal digit k (1-based).
    int Digit(int k) const { return int(Unsigned(4 * k - 3, 4)); }

private:
    std::uint64_t words_[5] = {};
};

// ---- PRN mask ----------------------------------------------------------------------

// The PRN mask of a run, from its first type 1 message. Slot i (1-based) is the i-th PRN
// of the list; every per-satellite table has one column per slot.
struct PrnMask {
    std::vector<int> prns; // ascending, 1 to 210
    int iodp = -1;         // bits 225-226 of the mask message; -1 while none was found
    bool found = false;

    int Count() const { return int(prns.size()); }
    int Prn(int slot) const { return prns[std::size_t(slot - 1)]; }
    // The slot of a PRN, 0 when the PRN is not in the mask.
    int SlotOf(int prn) const;
};

// Decodes the mask of a type 1 line: bit p of the message (15 to 224) stands for PRN
// p - 14. Appends the PRNs set to the list, takes the mask IODP and marks the mask found.
// False, with the mask left as it was, when the line's text is damaged.
bool DecodePrnMask(std::string_view line, PrnMask &mask);
void DecodePrnMask(const MessageBits &bits, PrnMask &mask);

// ---- Type 0 ------------------------------------------------------------------------

// True when a type 0 message must not be read as a type 2 message: its digits 4 to 56
// are all "0", or its digits 6 to 56 are all "A" while its IODP field (bits 17-18)
// differs from the mask IODP. Damaged text is never read as type 2.
bool IsUnusableMT0(const MessageBits &bits, int maskIodp);
bool IsUnusableMT0(std::string_view hex, int maskIodp);

} // namespace qv::modules
