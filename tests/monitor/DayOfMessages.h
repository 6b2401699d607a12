#pragma once
// A day of one GEO's messages, one a second, for the benchmarks: a 51-satellite mask every
// two minutes, the four fast-correction blocks, type 6 and type 25 every six seconds, with
// UDREIs and corrections that change from message to message.
#include "standins/broadcast/SbasEncoder.h"

#include <string>
#include <vector>

namespace qv::testing {

inline std::vector<int> DayMaskPrns()
{
    std::vector<int> prns;
    for (int prn = 1; prn <= 32; ++prn)
        prns.push_back(prn);
    for (int prn = 120; prn <= 138; ++prn)
        prns.push_back(prn);
    return prns; // 51 PRNs
}

inline std::vector<std::string> DayOfMessages()
{
    std::vector<std::string> lines;
    lines.reserve(86400);
    for (int s = 0; s < 86400; ++s) {
        const sbas::MessageTime t{2024, 6, 1, s / 3600, s / 60 % 60, s % 60};
        const int udreiBase = s / 97;
        if (s % 120 == 0) {
            lines.push_back(sbas::MessageLine(120, t, sbas::PrnMask{DayMaskPrns(), 1}));
        } else if (s % 6 < 4) {
            sbas::FastCorrections fc;
            fc.type = 2 + s % 6;
            fc.iodp = 1;
            for (int i = 0; i < 13; ++i) {
                fc.corrections[std::size_t(i)] = (s + 37 * i) % 4096 - 2048;
                fc.udreis[std::size_t(i)] = (udreiBase + i) % 16;
            }
            lines.push_back(sbas::MessageLine(120, t, fc));
        } else if (s % 6 == 4) {
            sbas::LongTermCorrections ltc;
            const int slot = s / 6 % 51 + 1;
            ltc.first.velocityCode = 1;
            ltc.first.a = {slot, s % 256, (s % 2048) - 1024, 100, -100, (s % 2048) - 1024};
            ltc.first.dxRate = 10, ltc.first.dyRate = -10, ltc.first.daf1 = 3;
            ltc.first.t0 = s / 16;
            ltc.second.a = {slot % 51 + 1, 3, 20, -20, 40, 5};
            ltc.second.b = {(slot + 1) % 51 + 1, 4, -20, 20, -40, -5};
            lines.push_back(sbas::MessageLine(120, t, ltc));
        } else {
            sbas::IntegrityInformation ii;
            for (int i = 0; i < 51; ++i)
                ii.udreis[std::size_t(i)] = (udreiBase + 3 * i) % 16;
            lines.push_back(sbas::MessageLine(120, t, ii));
        }
    }
    return lines;
}

} // namespace qv::testing
