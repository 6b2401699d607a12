// The encoder is checked against the message layouts written out here by absolute bit
// numbers and read back with a bit reader of the test's own, so a shifted or mis-sized
// field in the encoder shows as a wrong value.
#include "standins/broadcast/SbasEncoder.h"
#include "tests/broadcast/BitReader.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace qv::sbas;
using namespace qv::sbas::testing;

namespace {

// Describes one message field by its absolute 1-based bit position and width, as BitReader numbers
// them, together with its inclusive range [lo, hi]. ref reaches the field's int inside a
// MessageFields, so a test can set the field on a copy of the layout's blank message.
struct Field {
    std::string name; // as the encoder names it in its range errors
    int bit;
    int width;
    bool isSigned;
    long long lo, hi;
    // The wrapper built in Builder::Add calls std::get<M>, so ref may only be applied to a message
    // whose active alternative is the layout's own struct; otherwise std::get throws
    // std::bad_variant_access.
    std::function<int &(MessageFields &)> ref;
    bool fixed = false; // a selector (velocity code) held at lo
};

// One message type as laid out in bits. type is the 6-bit value expected at bits 9-14. blank is
// the starting message, with its selectors (type, velocity codes) already set. fields lists every
// covered range in the order it was added, and the round-trip values are matched to fields by that
// order.
struct Layout {
    std::string title;
    int type;
    MessageFields blank;
    std::vector<Field> fields;
};

// Appends Fields to one Layout for message struct M, turning accessors typed on M into accessors
// on the variant. The Layout reference points into the vector built by Layouts(), so each builder
// must be done before the next emplace_back, which may reallocate.
template <class M> struct Builder {
    Layout &layout;

    void Add(std::string name, int bit, int width, bool isSigned, std::function<int &(M &)> f,
             long long lo = LLONG_MIN, long long hi = LLONG_MIN, bool fixed = false) {
        // LLONG_MIN marks "no range given". The field then gets the full range of its width:
        // signed 12 bits gives [-2048, 2047], and unsigned 4 bits gives [0, 15].
        if (lo == LLONG_MIN) {
            lo = isSigned ? -(1LL << (width - 1)) : 0;
            hi = isSigned ? (1LL << (width - 1)) - 1 : (1LL << width) - 1;
        }
        // f is captured by value, so the accessor stays valid after Add returns.
        layout.fields.push_back({std::move(name), bit, width, isSigned, lo, hi,
                                 [f](MessageFields &m) -> int & { return f(std::get<M>(m)); }, fixed});
    }
    // Shorthand for an unsigned field over its full width range.
    void U(std::string name, int bit, int width, std::function<int &(M &)> f) {
        Add(name, bit, width, false, f);
    }
    // Shorthand for a signed field over its full width range.
    void S(std::string name, int bit, int width, std::function<int &(M &)> f) {
        Add(name, bit, width, true, f);
    }

    // A long-term half at bit 15 + o with the given velocity code.
    void Half(int o, int code, const std::string &halfName, std::function<LongTermHalf &(M &)> half) {
        // A half always spans bits o+15 to o+120 (106 bits). Code 1 fills all of them. With code 0
        // the IODP ends at o+119, so bit o+120 is left as a spare that must read 0.
        const std::string h = halfName + " ";
        // The range is code..code and fixed is set, so every round writes the layout's own code.
        // The refusal test skips this field, because any other value selects a different layout.
        Add(
            h + "velocity code", o + 15, 1, false, [half](M &m) -> int & { return half(m).velocityCode; },
            code, code, true);
        // Each satellite takes 6 + 8 + 3 × width + clockWidth bits. That is 51 bits with code 0 (9
        // and 10), placing a at o+16..o+66 and b at o+67..o+117. It is 58 bits with code 1 (11 and
        // 11), placing a at o+16..o+73, right before the rates at o+74.
        auto satellite = [&](const std::string &which, int base, int width, int clockWidth, bool second) {
            const std::string s = h + "satellite " + which + " ";
            // second selects slot b instead of a. half is captured by value because the satellite
            // accessors outlive this call.
            auto sat = [half, second](M &m) -> LongTermSatellite & { return second ? half(m).b : half(m).a; };
            // Only 0..51 is allowed, although 6 bits could hold 63, so the refusal test tries 52.
            Add(
                s + "PRN mask number", base, 6, false, [sat](M &m) -> int & { return sat(m).prnMaskNumber; },
                0, 51);
            U(s + "IODE", base + 6, 8, [sat](M &m) -> int & { return sat(m).iode; });
            S(s + "dx", base + 14, width, [sat](M &m) -> int & { return sat(m).dx; });
            S(s + "dy", base + 14 + width, width, [sat](M &m) -> int & { return sat(m).dy; });
            S(s + "dz", base + 14 + 2 * width, width, [sat](M &m) -> int & { return sat(m).dz; });
            S(s + "daf0", base + 14 + 3 * width, clockWidth, [sat](M &m) -> int & { return sat(m).daf0; });
        };
        // Code 0 carries two satellites and no rates. Code 1 carries one satellite with wider
        // fields, plus rates, daf1 and t0.
        if (code == 0) {
            satellite("a", o + 16, 9, 10, false);
            satellite("b", o + 67, 9, 10, true);
            U(h + "IODP", o + 118, 2, [half](M &m) -> int & { return half(m).iodp; });
        } else {
            satellite("a", o + 16, 11, 11, false);
            S(h + "dx rate", o + 74, 8, [half](M &m) -> int & { return half(m).dxRate; });
            S(h + "dy rate", o + 82, 8, [half](M &m) -> int & { return half(m).dyRate; });
            S(h + "dz rate", o + 90, 8, [half](M &m) -> int & { return half(m).dzRate; });
            S(h + "daf1", o + 98, 8, [half](M &m) -> int & { return half(m).daf1; });
            U(h + "t0", o + 106, 13, [half](M &m) -> int & { return half(m).t0; });
            U(h + "IODP", o + 119, 2, [half](M &m) -> int & { return half(m).iodp; });
        }
    }
};

// Numbers items from 1, as the encoder's error text does: N("UDREI", 0) gives "UDREI 1".
std::string N(const char *name, int i) {
    return std::string(name) + " " + std::to_string(i + 1);
}

// Layouts returns one entry per message type, with one extra entry per selector combination: four
// fast-correction types, two mixed-correction codes and four long-term code pairs.
std::vector<Layout> Layouts() {
    std::vector<Layout> all;
    for (int type = 2; type <= 5; ++type) {
        FastCorrections blank;
        blank.type = type;
        // Types 2 to 5 share one layout and differ only in the type stored in the blank message.
        Layout &l = all.emplace_back(Layout{"fast corrections", type, blank, {}});
        Builder<FastCorrections> b{l};
        b.U("IODF", 15, 2, [](auto &m) -> int & { return m.iodf; });
        b.U("IODP", 17, 2, [](auto &m) -> int & { return m.iodp; });
        // Thirteen 12-bit corrections fill bits 19..174, and thirteen 4-bit UDREIs fill bits
        // 175..226, so no spare bits remain.
        for (int i = 0; i < 13; ++i) {
            b.S(N("fast correction", i), 19 + 12 * i, 12, [i](auto &m) -> int & { return m.corrections[i]; });
            b.U(N("UDREI", i), 175 + 4 * i, 4, [i](auto &m) -> int & { return m.udreis[i]; });
        }
    }
    {
        // Type 0 in test mode carries fast-correction content at the same bit positions as type 2.
        Layout &l = all.emplace_back(Layout{"test mode", 0, TestMessage{}, {}});
        Builder<TestMessage> b{l};
        b.U("IODF", 15, 2, [](auto &m) -> int & { return m.content.iodf; });
        b.U("IODP", 17, 2, [](auto &m) -> int & { return m.content.iodp; });
        for (int i = 0; i < 13; ++i) {
            b.S(N("fast correction", i), 19 + 12 * i, 12,
                [i](auto &m) -> int & { return m.content.corrections[i]; });
            b.U(N("UDREI", i), 175 + 4 * i, 4, [i](auto &m) -> int & { return m.content.udreis[i]; });
        }
    }
    {
        Layout &l = all.emplace_back(Layout{"integrity information", 6, IntegrityInformation{}, {}});
        Builder<IntegrityInformation> b{l};
        // Four IODFs fill bits 15..22, and 51 UDREIs fill bits 23..226.
        for (int i = 0; i < 4; ++i)
            b.U(N("IODF of block", i), 15 + 2 * i, 2, [i](auto &m) -> int & { return m.iodfs[i]; });
        for (int i = 0; i < 51; ++i)
            b.U(N("UDREI", i), 23 + 4 * i, 4, [i](auto &m) -> int & { return m.udreis[i]; });
    }
    {
        Layout &l = all.emplace_back(Layout{"degradation factors", 7, DegradationFactors{}, {}});
        Builder<DegradationFactors> b{l};
        b.U("system latency", 15, 4, [](auto &m) -> int & { return m.systemLatency; });
        // IODP ends at bit 20, so bits 21-22 are spares before the indicators start at 23.
        b.U("IODP", 19, 2, [](auto &m) -> int & { return m.iodp; });
        for (int i = 0; i < 51; ++i)
            b.U(N("degradation factor indicator", i), 23 + 4 * i, 4,
                [i](auto &m) -> int & { return m.indicators[i]; });
    }
    {
        // The layout ends exactly at bit 226, with aGf1 on 219..226. A 30-bit signed field still
        // fits an int.
        Layout &l = all.emplace_back(Layout{"GEO navigation", 9, GeoNavigation{}, {}});
        Builder<GeoNavigation> b{l};
        b.U("IODN", 15, 8, [](auto &m) -> int & { return m.iodn; });
        b.U("t0", 23, 13, [](auto &m) -> int & { return m.t0; });
        b.U("URA", 36, 4, [](auto &m) -> int & { return m.ura; });
        b.S("X", 40, 30, [](auto &m) -> int & { return m.x; });
        b.S("Y", 70, 30, [](auto &m) -> int & { return m.y; });
        b.S("Z", 100, 25, [](auto &m) -> int & { return m.z; });
        b.S("X rate", 125, 17, [](auto &m) -> int & { return m.xRate; });
        b.S("Y rate", 142, 17, [](auto &m) -> int & { return m.yRate; });
        b.S("Z rate", 159, 18, [](auto &m) -> int & { return m.zRate; });
        b.S("X acceleration", 177, 10, [](auto &m) -> int & { return m.xAcc; });
        b.S("Y acceleration", 187, 10, [](auto &m) -> int & { return m.yAcc; });
        b.S("Z acceleration", 197, 10, [](auto &m) -> int & { return m.zAcc; });
        b.S("aGf0", 207, 12, [](auto &m) -> int & { return m.agf0; });
        b.S("aGf1", 219, 8, [](auto &m) -> int & { return m.agf1; });
    }
    {
        Layout &l = all.emplace_back(Layout{"degradation parameters", 10, DegradationParameters{}, {}});
        Builder<DegradationParameters> b{l};
        b.U("Brrc", 15, 10, [](auto &m) -> int & { return m.brrc; });
        b.U("Cltc_lsb", 25, 10, [](auto &m) -> int & { return m.cltcLsb; });
        b.U("Cltc_v1", 35, 10, [](auto &m) -> int & { return m.cltcV1; });
        b.U("Iltc_v1", 45, 9, [](auto &m) -> int & { return m.iltcV1; });
        b.U("Cltc_v0", 54, 10, [](auto &m) -> int & { return m.cltcV0; });
        b.U("Iltc_v0", 64, 9, [](auto &m) -> int & { return m.iltcV0; });
        b.U("Cgeo_lsb", 73, 10, [](auto &m) -> int & { return m.cgeoLsb; });
        b.U("Cgeo_v", 83, 10, [](auto &m) -> int & { return m.cgeoV; });
        b.U("Igeo", 93, 9, [](auto &m) -> int & { return m.igeo; });
        b.U("Cer", 102, 6, [](auto &m) -> int & { return m.cer; });
        b.U("Ciono_step", 108, 10, [](auto &m) -> int & { return m.cionoStep; });
        b.U("Iiono", 118, 9, [](auto &m) -> int & { return m.iiono; });
        b.U("Ciono_ramp", 127, 10, [](auto &m) -> int & { return m.cionoRamp; });
        b.U("RSS_UDRE", 137, 1, [](auto &m) -> int & { return m.rssUdre; });
        b.U("RSS_iono", 138, 1, [](auto &m) -> int & { return m.rssIono; });
        // Ccovariance ends at bit 145, and bits 146..226 are spare.
        b.U("Ccovariance", 139, 7, [](auto &m) -> int & { return m.ccovariance; });
    }
    {
        Layout &l = all.emplace_back(Layout{"network time", 12, NetworkTime{}, {}});
        Builder<NetworkTime> b{l};
        b.S("A1", 15, 24, [](auto &m) -> int & { return m.a1; });
        // A0 is 32 bits signed, so its range is exactly [INT_MIN, INT_MAX], and the refusal test
        // skips it.
        b.S("A0", 39, 32, [](auto &m) -> int & { return m.a0; });
        b.U("t0t", 71, 8, [](auto &m) -> int & { return m.t0t; });
        b.U("WNt", 79, 8, [](auto &m) -> int & { return m.wnt; });
        b.S("delta tLS", 87, 8, [](auto &m) -> int & { return m.deltaTls; });
        b.U("WNLSF", 95, 8, [](auto &m) -> int & { return m.wnlsf; });
        b.U("DN", 103, 8, [](auto &m) -> int & { return m.dn; });
        b.S("delta tLSF", 111, 8, [](auto &m) -> int & { return m.deltaTlsf; });
        b.U("UTC standard identifier", 119, 3, [](auto &m) -> int & { return m.utcStandard; });
        // Only 0..604799 is allowed, that is 7 × 86400 − 1 seconds in a week, although 20 bits
        // could hold values up to 1048575.
        b.Add(
            "GPS time of week", 122, 20, false, [](auto &m) -> int & { return m.gpsTimeOfWeek; }, 0, 604799);
        b.U("GPS week", 142, 10, [](auto &m) -> int & { return m.gpsWeek; });
        b.U("GLONASS indicator", 152, 1, [](auto &m) -> int & { return m.glonassIndicator; });
    }
    {
        Layout &l = all.emplace_back(Layout{"GEO almanacs", 17, GeoAlmanacs{}, {}});
        Builder<GeoAlmanacs> b{l};
        // Three almanacs of 67 bits each fill bits 15..215, and t0 takes 216..226.
        for (int i = 0; i < 3; ++i) {
            const int o = 15 + 67 * i;
            b.U(N("almanac data ID", i), o, 2, [i](auto &m) -> int & { return m.almanacs[i].dataId; });
            b.U(N("almanac PRN", i), o + 2, 8, [i](auto &m) -> int & { return m.almanacs[i].prn; });
            b.U(N("almanac health", i), o + 10, 8, [i](auto &m) -> int & { return m.almanacs[i].health; });
            b.S(N("almanac X", i), o + 18, 15, [i](auto &m) -> int & { return m.almanacs[i].x; });
            b.S(N("almanac Y", i), o + 33, 15, [i](auto &m) -> int & { return m.almanacs[i].y; });
            b.S(N("almanac Z", i), o + 48, 9, [i](auto &m) -> int & { return m.almanacs[i].z; });
            b.S(N("almanac X rate", i), o + 57, 3, [i](auto &m) -> int & { return m.almanacs[i].xRate; });
            b.S(N("almanac Y rate", i), o + 60, 3, [i](auto &m) -> int & { return m.almanacs[i].yRate; });
            b.S(N("almanac Z rate", i), o + 63, 4, [i](auto &m) -> int & { return m.almanacs[i].zRate; });
        }
        b.U("t0", 216, 11, [](auto &m) -> int & { return m.t0; });
    }
    {
        // Only the header is listed here. With the blank's empty IGP list, the mask bits count as
        // spare and must come out 0; the mask itself is checked in
        // MasksSetOneBitPerNumberAfterTheirHeader.
        Layout &l = all.emplace_back(Layout{"IGP mask header", 18, IgpMask{}, {}});
        Builder<IgpMask> b{l};
        b.U("number of bands", 15, 4, [](auto &m) -> int & { return m.bandCount; });
        b.U("band number", 19, 4, [](auto &m) -> int & { return m.band; });
        b.U("IODI", 23, 2, [](auto &m) -> int & { return m.iodi; });
    }
    {
        Layout &l = all.emplace_back(Layout{"ionospheric delays", 26, IonosphericDelays{}, {}});
        Builder<IonosphericDelays> b{l};
        b.U("band number", 15, 4, [](auto &m) -> int & { return m.band; });
        b.U("block ID", 19, 4, [](auto &m) -> int & { return m.block; });
        // Each IGP takes 13 bits (9-bit delay and 4-bit GIVEI) starting at bit 23. Fifteen of them
        // end at bit 217, so the IODI sits at 218-219.
        for (int i = 0; i < 15; ++i) {
            b.U(N("IGP vertical delay", i), 23 + 13 * i, 9, [i](auto &m) -> int & { return m.delays[i]; });
            b.U(N("GIVEI", i), 32 + 13 * i, 4, [i](auto &m) -> int & { return m.giveis[i]; });
        }
        b.U("IODI", 218, 2, [](auto &m) -> int & { return m.iodi; });
    }
    {
        Layout &l = all.emplace_back(Layout{"service message", 27, ServiceMessage{}, {}});
        Builder<ServiceMessage> b{l};
        b.U("IODS", 15, 3, [](auto &m) -> int & { return m.iods; });
        b.U("number of service messages", 18, 3, [](auto &m) -> int & { return m.messageCount; });
        b.U("service message number", 21, 3, [](auto &m) -> int & { return m.messageNumber; });
        b.U("number of regions", 24, 3, [](auto &m) -> int & { return m.regionCount; });
        b.U("priority code", 27, 2, [](auto &m) -> int & { return m.priority; });
        b.U("delta-UDRE indicator inside", 29, 4, [](auto &m) -> int & { return m.udreInside; });
        b.U("delta-UDRE indicator outside", 33, 4, [](auto &m) -> int & { return m.udreOutside; });
        for (int i = 0; i < 5; ++i) {
            // Each region takes 35 bits, so five regions fill bits 37..211.
            const int o = 37 + 35 * i;
            b.S(N("region latitude 1", i), o, 8, [i](auto &m) -> int & { return m.regions[i].latitude1; });
            b.S(N("region longitude 1", i), o + 8, 9,
                [i](auto &m) -> int & { return m.regions[i].longitude1; });
            b.S(N("region latitude 2", i), o + 17, 8,
                [i](auto &m) -> int & { return m.regions[i].latitude2; });
            b.S(N("region longitude 2", i), o + 25, 9,
                [i](auto &m) -> int & { return m.regions[i].longitude2; });
            b.U(N("region shape", i), o + 34, 1, [i](auto &m) -> int & { return m.regions[i].shape; });
        }
    }
    {
        Layout &l =
            all.emplace_back(Layout{"clock-ephemeris covariance", 28, ClockEphemerisCovariance{}, {}});
        Builder<ClockEphemerisCovariance> b{l};
        b.U("IODP", 15, 2, [](auto &m) -> int & { return m.iodp; });
        for (int i = 0; i < 2; ++i) {
            // Each covariance set takes 105 bits, so two sets fill bits 17..226.
            const int o = 17 + 105 * i;
            b.Add(
                N("covariance PRN mask number", i), o, 6, false,
                [i](auto &m) -> int & { return m.sets[i].prnMaskNumber; }, 0, 51);
            b.U(N("scale exponent", i), o + 6, 3, [i](auto &m) -> int & { return m.sets[i].scaleExponent; });
            b.U(N("E11", i), o + 9, 9, [i](auto &m) -> int & { return m.sets[i].e11; });
            b.U(N("E22", i), o + 18, 9, [i](auto &m) -> int & { return m.sets[i].e22; });
            b.U(N("E33", i), o + 27, 9, [i](auto &m) -> int & { return m.sets[i].e33; });
            b.U(N("E44", i), o + 36, 9, [i](auto &m) -> int & { return m.sets[i].e44; });
            b.S(N("E12", i), o + 45, 10, [i](auto &m) -> int & { return m.sets[i].e12; });
            b.S(N("E13", i), o + 55, 10, [i](auto &m) -> int & { return m.sets[i].e13; });
            b.S(N("E14", i), o + 65, 10, [i](auto &m) -> int & { return m.sets[i].e14; });
            b.S(N("E23", i), o + 75, 10, [i](auto &m) -> int & { return m.sets[i].e23; });
            b.S(N("E24", i), o + 85, 10, [i](auto &m) -> int & { return m.sets[i].e24; });
            b.S(N("E34", i), o + 95, 10, [i](auto &m) -> int & { return m.sets[i].e34; });
        }
    }
    // Type 24 puts its fast part at bits 15..116 and its long-term half at offset 106, starting at
    // bit 121. Bits 117..120 are spare.
    for (int code = 0; code <= 1; ++code) {
        MixedCorrections blank;
        blank.longTerm.velocityCode = code;
        Layout &l = all.emplace_back(
            Layout{"mixed corrections, velocity code " + std::to_string(code), 24, blank, {}});
        Builder<MixedCorrections> b{l};
        for (int i = 0; i < 6; ++i) {
            b.S(N("fast correction", i), 15 + 12 * i, 12, [i](auto &m) -> int & { return m.corrections[i]; });
            b.U(N("UDREI", i), 87 + 4 * i, 4, [i](auto &m) -> int & { return m.udreis[i]; });
        }
        b.U("IODP", 111, 2, [](auto &m) -> int & { return m.iodp; });
        b.U("block ID", 113, 2, [](auto &m) -> int & { return m.blockId; });
        b.U("IODF", 115, 2, [](auto &m) -> int & { return m.iodf; });
        b.Half(106, code, "long-term half", [](auto &m) -> LongTermHalf & { return m.longTerm; });
    }
    // Bit 0 of codes is the first half's velocity code and bit 1 is the second's. The title "codes
    // 01" means first 0 and second 1.
    for (int codes = 0; codes < 4; ++codes) {
        LongTermCorrections blank;
        blank.first.velocityCode = codes & 1;
        blank.second.velocityCode = codes >> 1;
        Layout &l = all.emplace_back(
            Layout{"long-term corrections, codes " + std::to_string(codes & 1) + std::to_string(codes >> 1),
                   25,
                   blank,
                   {}});
        Builder<LongTermCorrections> b{l};
        b.Half(0, codes & 1, "first half", [](auto &m) -> LongTermHalf & { return m.first; });
        b.Half(106, codes >> 1, "second half", [](auto &m) -> LongTermHalf & { return m.second; });
    }
    return all;
}

// Every data bit that no field of the layout covers must be 0 (spare bits).
void ExpectSpareBitsZero(const Layout &l, const BitReader &r) {
    // Collects every bit that some field of the layout covers.
    std::set<int> covered;
    for (const Field &f : l.fields)
        for (int b = f.bit; b < f.bit + f.width; ++b)
            covered.insert(b);
    // Checks only data bits: bits 1-14 hold the preamble and type, and the parity starts at bit
    // 227.
    for (int b = 15; b <= 226; ++b)
        if (!covered.count(b)) {
            EXPECT_EQ(r.U(b, 1), 0) << l.title << ": spare bit " << b;
        }
}

// For every layout, round 0 sets every field to lo, round 1 sets every field to hi, and rounds
// 2..39 draw random values. The fixed seed makes failures reproducible.
TEST(SbasEncoder, EveryFieldRoundTripsAtItsBitsFromExtremesToRandomCodes) {
    std::mt19937_64 random(20240501);
    for (const Layout &layout : Layouts()) {
        SCOPED_TRACE(layout.title);
        for (int round = 0; round < 40; ++round) {
            // Copying blank keeps each layout's type and velocity codes in place.
            MessageFields message = layout.blank;
            std::vector<long long> values;
            for (const Field &f : layout.fields) {
                long long v = round == 0   ? f.lo
                              : round == 1 ? f.hi
                                           : std::uniform_int_distribution<long long>(f.lo, f.hi)(random);
                if (round > 1 && random() % 8 == 0) // extremes keep turning up among the others
                    v = random() % 2 ? f.lo : f.hi;
                // Every range comes from a width of at most 32 bits, so the value fits an int.
                f.ref(message) = int(v);
                values.push_back(v);
            }
            // Cycles through the three preambles, so each one is covered in every layout.
            const std::uint8_t preamble = kPreambles[round % 3];
            const std::string hex = MessageHex(message, preamble);
            // 64 hex digits are 256 bits: 8 preamble, 6 type, 212 data, 24 parity and 6 padding.
            ASSERT_EQ(hex.size(), 64u);
            const BitReader r(hex);
            EXPECT_EQ(r.U(1, 8), preamble);
            EXPECT_EQ(r.U(9, 6), layout.type);
            for (std::size_t i = 0; i < values.size(); ++i) {
                const Field &f = layout.fields[i];
                EXPECT_EQ(f.isSigned ? r.S(f.bit, f.width) : r.U(f.bit, f.width), values[i])
                    << f.name << " at bit " << f.bit << ", round " << round;
            }
            ExpectSpareBitsZero(layout, r);
            // The encoder's parity must equal the bit-by-bit reference computed from bits 1..226
            // of the same text.
            EXPECT_EQ(r.U(227, 24), ReferenceParity(r));
            EXPECT_EQ(r.U(251, 6), 0) << "padding";
        }
    }
}

// For every field, tries one value just below lo and one just above hi. Each must throw
// invalid_argument naming "type N <field> " and the value: for IODF (2 bits) these are -1 and 4.
TEST(SbasEncoder, RefusesEveryFieldJustOutsideItsRangeNamingIt) {
    for (const Layout &layout : Layouts()) {
        for (const Field &f : layout.fields) {
            // Fixed selectors are skipped because other values change the layout. Fields reaching
            // INT_MIN or INT_MAX are skipped because lo-1 or hi+1 would not fit the int that ref
            // writes.
            if (f.fixed || f.lo <= INT_MIN || f.hi >= INT_MAX)
                continue;
            for (long long bad : {f.lo - 1, f.hi + 1}) {
                MessageFields message = layout.blank;
                f.ref(message) = int(bad);
                try {
                    MessageHex(message);
                    ADD_FAILURE() << layout.title << ": " << f.name << " = " << bad << " was accepted";
                } catch (const std::invalid_argument &e) {
                    const std::string what = e.what();
                    EXPECT_NE(what.find("type " + std::to_string(layout.type) + " " + f.name + " "),
                              std::string::npos)
                        << what;
                    EXPECT_NE(what.find(std::to_string(bad)), std::string::npos) << what;
                }
            }
        }
    }
}

// Round 0 uses empty masks, round 1 sets every number, and later rounds set a random subset.
TEST(SbasEncoder, MasksSetOneBitPerNumberAfterTheirHeader) {
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        PrnMask mask;
        IgpMask igp;
        igp.band = 4;
        mask.iodp = round % 4;
        for (int prn = 1; prn <= 210; ++prn)
            if (round == 1 || (round > 1 && random() % 5 == 0))
                mask.prns.push_back(prn);
        // The numbers are pushed in descending order, so the test shows the encoder places bits by
        // number, not by list position.
        for (int n = 201; n >= 1; --n) // any order is accepted
            if (round == 1 || (round > 1 && random() % 3 == 0))
                igp.igps.push_back(n);
        const BitReader m(MessageHex(mask));
        const BitReader g(MessageHex(igp));
        EXPECT_EQ(m.U(9, 6), 1);
        EXPECT_EQ(g.U(9, 6), 18);
        const std::set<int> prns(mask.prns.begin(), mask.prns.end());
        const std::set<int> igps(igp.igps.begin(), igp.igps.end());
        for (int prn = 1; prn <= 210; ++prn)
            EXPECT_EQ(m.U(14 + prn, 1), prns.count(prn)) << "PRN " << prn;
        EXPECT_EQ(m.U(225, 2), mask.iodp);
        for (int n = 1; n <= 201; ++n)
            EXPECT_EQ(g.U(24 + n, 1), igps.count(n)) << "IGP " << n;
        EXPECT_EQ(g.U(19, 4), 4);
        EXPECT_EQ(g.U(226, 1), 0);
        EXPECT_EQ(m.U(227, 24), ReferenceParity(m));
        EXPECT_EQ(g.U(227, 24), ReferenceParity(g));
    }
}

TEST(SbasEncoder, TypeZeroFormsAndNullMessage) {
    const BitReader zero(MessageHex(ZeroMessage{}));
    const BitReader null(MessageHex(NullMessage{}));
    EXPECT_EQ(zero.U(9, 6), 0);
    EXPECT_EQ(null.U(9, 6), 63);
    for (int b = 15; b <= 226; ++b) {
        EXPECT_EQ(zero.U(b, 1), 0);
        EXPECT_EQ(null.U(b, 1), 0);
    }
    // Hex digits 4..56 cover bits 13..224. The generator test uses this same text to recognise the
    // all-zero type 0.
    EXPECT_EQ(MessageHex(ZeroMessage{}).substr(3, 53), std::string(53, '0'));

    // The pattern: digits 6 to 56 all "A"; its own IODF and IODP are 2.
    const std::string pattern = MessageHex(PatternMessage{});
    // Digits 3..5 are bits 9..20: type 0 as 000000, IODF 2 as 10 and IODP 2 as 10, which gives
    // 0000 0010 1010, or "02A".
    EXPECT_EQ(pattern.substr(2, 3), "02A");
    EXPECT_EQ(pattern.substr(5, 51), std::string(51, 'A'));
    const BitReader p(MessageHex(PatternMessage{1, 3}, 0xC6));
    EXPECT_EQ(p.U(1, 8), 0xC6);
    EXPECT_EQ(p.U(9, 6), 0);
    EXPECT_EQ(p.U(15, 2), 1);
    EXPECT_EQ(p.U(17, 2), 3);
    // From bit 19 onward, odd bits are 1 and even bits are 0. That matches the "A" (1010) digits
    // that start at bit 21.
    for (int b = 19; b <= 226; ++b)
        EXPECT_EQ(p.U(b, 1), (b % 2 == 1) ? 1 : 0) << b;
    EXPECT_EQ(p.U(227, 24), ReferenceParity(p));

    // Test mode: the same data bits as the type 2 message with the same content.
    FastCorrections content;
    content.iodf = 1;
    content.iodp = 2;
    content.corrections[0] = -2048;
    content.udreis[12] = 15;
    // The test-mode message must equal the type-2 encoding of the same content in every data bit.
    // Only the type field differs.
    const BitReader t(MessageHex(TestMessage{content}));
    const BitReader two(MessageHex(content));
    EXPECT_EQ(t.U(9, 6), 0);
    for (int b = 15; b <= 226; ++b)
        EXPECT_EQ(t.U(b, 1), two.U(b, 1)) << b;
}

TEST(SbasEncoder, RefusesInconsistentMessages) {
    // Each refusal must throw invalid_argument whose text contains the given words, including the
    // 1-based position and the offending value.
    auto expectRefused = [](const MessageFields &m, const char *words) {
        try {
            MessageHex(m);
            ADD_FAILURE() << "accepted: " << words;
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
        }
    };
    // The third entry repeats PRN 3, which is reported as a duplicate.
    expectRefused(PrnMask{{3, 5, 3}, 0}, "mask PRN 3 = 3 is set twice");
    // PRNs must lie in 1..210, so both 0 and 211 are refused.
    expectRefused(PrnMask{{0}, 0}, "mask PRN 1 = 0");
    expectRefused(PrnMask{{211}, 0}, "mask PRN 1 = 211");
    // IGP numbers must lie in 1..201.
    expectRefused(IgpMask{1, 0, 0, {202}}, "mask IGP 1 = 202");
    FastCorrections six;
    six.type = 6;
    // Fast corrections accept only types 2 to 5, as the layouts use.
    expectRefused(six, "message type = 6");
    FastCorrections three;
    three.type = 3;
    expectRefused(TestMessage{three}, "test content type = 3");
    LongTermCorrections ltc;
    ltc.second.velocityCode = 2;
    expectRefused(ltc, "type 25 second half velocity code = 2");
    ltc = {};
    ltc.first.dxRate = 1;
    // With velocity code 0, the rates and t0 have no bits in the message, so any nonzero value is
    // refused rather than dropped.
    expectRefused(ltc, "type 25 first half rates and t0 must be 0 with velocity code 0");
    ltc = {};
    ltc.first.velocityCode = 1;
    ltc.first.b.prnMaskNumber = 4;
    // Velocity code 1 has room for only one satellite, so slot b must stay empty.
    expectRefused(ltc, "type 25 first half satellite b must be empty with velocity code 1");
}

TEST(Crc24Q, MatchesTheCatalogueCheckValue) {
    const std::string text = "123456789";
    // Crc24Q takes a length in bits: 72 bits are the nine ASCII digits, and 0xCDE703 is the
    // CRC-24Q check value for them. Zero bits give 0.
    EXPECT_EQ(Crc24Q(reinterpret_cast<const std::uint8_t *>(text.data()), 72), 0xCDE703u);
    EXPECT_EQ(Crc24Q(nullptr, 0), 0u);
}

TEST(Crc24Q, WholeMessagePassesAndAnyFlippedBitFails) {
    LongTermCorrections ltc;
    ltc.first.a = {5, 77, -3, 12, 255, -100};
    ltc.second.velocityCode = 1;
    ltc.second.a = {9, 12, -1024, 1023, 7, -5};
    ltc.second.t0 = 5399;
    const MessageBits good = EncodeMessage(ltc, 0x9A);
    // A message followed by its own parity leaves no remainder.
    EXPECT_EQ(Crc24Q(good.data(), 250), 0u);
    // Bit k (0-based) lies in byte k/8 under mask 0x80 >> (k % 8): bit 9 is byte 1, mask 0x40.
    for (int bit = 0; bit < 250; ++bit) {
        MessageBits bad = good;
        bad[bit / 8] ^= std::uint8_t(0x80 >> (bit % 8));
        EXPECT_NE(Crc24Q(bad.data(), 250), 0u) << "flipped bit " << bit + 1;
    }
    // The parity covers exactly the 226 leading bits: padding bits are outside it.
    MessageBits padded = good;
    // The low bit of byte 31 is bit 256, which lies in the padding. A 250-bit check ignores it,
    // but a 256-bit check sees it.
    padded[31] |= 0x01;
    EXPECT_EQ(Crc24Q(padded.data(), 250), 0u);
    EXPECT_NE(Crc24Q(padded.data(), 256), Crc24Q(good.data(), 256));
}

struct LineCase {
    MessageTime time;
    const char *head;
};

TEST(MessageLine, ColumnsTimeStampTypeAndPreambleSyncedToGpsTime) {
    FastCorrections fc;
    fc.iodf = 1;
    // 2012: GPS - UTC = 16 s, so 12:02:52 UTC lies at GPS second 2 of a preamble cycle.
    const std::string line = MessageLine(120, {2012, 10, 25, 12, 2, 52}, fc);
    // 12:02:52 UTC plus 16 s is 68, and 68 % 3 = 2, so the third preamble 0xC6 is used. The next
    // digit pair "09" is type 2 (000010) followed by IODF 1 (01), split as 0000 and 1001.
    EXPECT_EQ(line.substr(0, 28), "120 12 10 25 12 02 52 2 C609");
    // With a one-digit type, the fixed columns up to and including the blank after the type take
    // 24 characters.
    EXPECT_EQ(line.size(), 24u + 64u);

    // Because a day and a minute are both multiples of 3 seconds, (second + GPS − UTC) % 3 picks
    // the preamble. For example, 50 + 16 = 66 gives 0x53, 59 + 17 = 76 gives 0x9A, and 1 + 13 = 14
    // gives 0xC6.
    const LineCase cases[] = {
        {{2012, 10, 25, 12, 2, 50}, "122 12 10 25 12 02 50 24 53"},
        {{2012, 10, 25, 12, 2, 51}, "122 12 10 25 12 02 51 24 9A"},
        {{2017, 1, 1, 0, 0, 0}, "122 17 01 01 00 00 00 24 53"},      // 18 s
        {{2016, 12, 31, 23, 59, 59}, "122 16 12 31 23 59 59 24 9A"}, // 17 s
        {{2005, 12, 31, 23, 59, 59}, "122 05 12 31 23 59 59 24 53"}, // 13 s
        {{2099, 12, 31, 23, 59, 58}, "122 99 12 31 23 59 58 24 9A"},
        {{2000, 2, 29, 0, 0, 1}, "122 00 02 29 00 00 01 24 C6"},
    };
    for (const LineCase &c : cases) {
        const std::string l = MessageLine(122, c.time, MixedCorrections{});
        EXPECT_EQ(l.substr(0, 27), c.head);
        // Two-digit type: its blank in column 25, the text from column 26.
        EXPECT_EQ(l[24], ' ');
        EXPECT_EQ(l.substr(25), MessageHex(MixedCorrections{}, PreambleAt(c.time)));
    }
    EXPECT_EQ(FormatMessageLine(131, {2024, 5, 1, 5, 6, 7}, 0, "abc"), "131 24 05 01 05 06 07 0 abc");
}

// Years outside 2000..2099 are refused, as are calendar dates that do not exist (Feb 29 in 2023,
// Apr 31), out-of-range clock fields, and GEO PRNs outside the three-digit column. Each error must
// name the offending field.
TEST(MessageLine, RefusesImpossibleTimeStampsAndColumns) {
    const struct {
        MessageTime time;
        int prn;
        const char *field;
    } cases[] = {
        {{1999, 12, 31, 0, 0, 0}, 120, "year"},   {{2100, 1, 1, 0, 0, 0}, 120, "year"},
        {{2023, 2, 29, 0, 0, 0}, 120, "day"},     {{2024, 4, 31, 0, 0, 0}, 120, "day"},
        {{2024, 13, 1, 0, 0, 0}, 120, "month"},   {{2024, 1, 0, 0, 0, 0}, 120, "day"},
        {{2024, 1, 1, 24, 0, 0}, 120, "hour"},    {{2024, 1, 1, 0, 60, 0}, 120, "minute"},
        {{2024, 1, 1, 0, 0, 60}, 120, "second"},  {{2024, 1, 1, 0, 0, 0}, 99, "GEO PRN"},
        {{2024, 1, 1, 0, 0, 0}, 1000, "GEO PRN"},
    };
    for (const auto &c : cases) {
        try {
            MessageLine(c.prn, c.time, NullMessage{});
            ADD_FAILURE() << "accepted " << c.field;
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
    }
    // Type 64 needs 7 bits and does not fit the 6-bit type field.
    EXPECT_THROW(FormatMessageLine(120, {2024, 1, 1, 0, 0, 0}, 64, ""), std::invalid_argument);
}

} // namespace
