#pragma once
// Long-term satellite corrections of message types 24 (one half message, at bit 121) and
// 25 (two halves, at bits 15 and 121), as RTCA DO-229 lays them out.
#include "modules/common/FastCorrections.h" // LineOutcome
#include "modules/common/QuorvelFunctions.h"
#include "modules/ltc/LongTermTable.h"

#include <string_view>

namespace qv::ltc {

// Seconds from the time of applicability t0 (16 s units) to a line's second of day,
// taken modulo a day into (-43200, 43200]: a line just after midnight that carries a t0
// of the evening before lies a few minutes after it, not nearly a day before.
int TimeFromApplicability(int secondOfDay, int t0);

// Decodes the half that begins at message bit 15 + offset (offset 0 or 106) into the
// newest row of the table. A velocity code 1 correction is evaluated at the line's
// second of day. Mask number 0, and numbers beyond the table's slots, name no satellite.
void DecodeLongTermHalf(const modules::MessageBits &bits, int offset, int secondOfDay,
                        LongTermTable &table);

// Decodes one message line: a type 24 or 25 message opens a row at the line's time and
// fills the slots its halves name; any other type leaves the table as it was, as does a
// type 24 or 25 line whose hexadecimal text is damaged (LineOutcome::Damaged). Throws
// ConvertError when the line's time stamp or type is not a number or no valid time.
modules::LineOutcome DecodeLongTermCorrections(std::string_view line, LongTermTable &table);

} // namespace qv::ltc
