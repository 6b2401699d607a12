/*
 * Turns type 24 and 25 message lines into rows of a LongTermTable of satellite position and clock
 * corrections. DecodeLongTermCorrections parses the time and type, decodes the hexadecimal text
 * and only then opens a row, so that each half decoded by DecodeLongTermHalf writes into that row.
 * A half with velocity code 1 is evaluated at the line's time with TimeFromApplicability.
 */
#include "modules/ltc/LongTermDecoding.h"

namespace qv::ltc {

namespace {

// Scale factors per least significant bit of the position, clock and rate fields.
constexpr double kOrbit = 0.125;                       // m
constexpr double kClock = 1.0 / 2147483648.0;          // 2^-31 s
constexpr double kOrbitRate = 1.0 / 2048.0;            // 2^-11 m/s
constexpr double kClockRate = 1.0 / 549755813888.0;    // 2^-39 s/s

} // namespace

int TimeFromApplicability(int secondOfDay, int t0)
{
    constexpr int day = 86400;
    // C++ % keeps the sign of its left operand, hence the range. Example: second 120 with t0 5395
    // (86320 s) gives -86200, moved by a day to 200.
    int dt = (secondOfDay - 16 * t0) % day; // in (-day, day)
    if (dt > day / 2)
        dt -= day;
    else if (dt <= -day / 2)
        dt += day;
    return dt;
}

void DecodeLongTermHalf(const modules::MessageBits &bits, int offset, int secondOfDay,
                        LongTermTable &table)
{
    const int b = 15 + offset; // the velocity code
    // Velocity code 1: one satellite with rates. Code 0: two satellites without rates.
    if (bits.Unsigned(b, 1) == 1) {
        const int t0 = int(bits.Unsigned(b + 91, 13));
        const int slot = int(bits.Unsigned(b + 1, 6));
        if (slot == 0)
            return;
        const double dt = TimeFromApplicability(secondOfDay, t0);
        table.Set(slot,
                  bits.Signed(b + 15, 11) * kOrbit + dt * bits.Signed(b + 59, 8) * kOrbitRate,
                  bits.Signed(b + 26, 11) * kOrbit + dt * bits.Signed(b + 67, 8) * kOrbitRate,
                  bits.Signed(b + 37, 11) * kOrbit + dt * bits.Signed(b + 75, 8) * kOrbitRate,
                  bits.Signed(b + 48, 11) * kClock + dt * bits.Signed(b + 83, 8) * kClockRate);
        return;
    }
    // Set replaces a slot's cell within the same row, so B's values overwrite A's.
    for (const int s : {b + 1, b + 52}) { // satellite A, then B, which wins a shared slot
        const int slot = int(bits.Unsigned(s, 6));
        if (slot != 0)
            table.Set(slot, bits.Signed(s + 14, 9) * kOrbit, bits.Signed(s + 23, 9) * kOrbit,
                      bits.Signed(s + 32, 9) * kOrbit, bits.Signed(s + 41, 10) * kClock);
    }
}

modules::LineOutcome DecodeLongTermCorrections(std::string_view line, LongTermTable &table)
{
    // Time and type are parsed for every line, so a bad stamp throws even for a line of another
    // type.
    const modules::MessageTime time = modules::GetMessageTime(line);
    const int type = modules::GetMessageType(line);
    if (type != 24 && type != 25)
        return modules::LineOutcome::NoRow;
    modules::MessageBits bits;
    if (!bits.FromHex(modules::GetMessageHex(line)))
        return modules::LineOutcome::Damaged;
    // The row opens only after the text has decoded, so a damaged line adds no row.
    table.OpenRow(time.DayOfYearTime());
    // Type 25 decodes its first half before the second, so the second wins a slot named by both.
    if (type == 25)
        DecodeLongTermHalf(bits, 0, time.SecondOfDay(), table);
    DecodeLongTermHalf(bits, 106, time.SecondOfDay(), table);
    return modules::LineOutcome::Row;
}

} // namespace qv::ltc
