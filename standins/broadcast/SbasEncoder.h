#pragma once
// Encoder of SBAS messages in the RTCA DO-229 bit layouts, and of the message-file lines
// that carry them:
//
//   "120 12 10 25 12 02 52 2 C609..."  GEO PRN, YY MM DD hh mm ss (UTC), message type,
//                                      the 250-bit message as 64 upper-case hex digits.
//
// Field values are the broadcast integer codes, not scaled quantities; the comment of each
// field gives its unit per count and its range. Every encoder checks every value against
// its range and throws std::invalid_argument naming the message type and the field.
// Message bits are numbered from 1 (first preamble bit): 1-8 preamble, 9-14 type,
// 15-226 data, 227-250 CRC-24Q parity; the hex text pads the 250 bits with six 0 bits.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::sbas {

// Type 1: PRN mask.
struct PrnMask {
    std::vector<int> prns; // PRN numbers set in the mask, 1..210 (bit 14 + PRN), no repeats
    int iodp = 0;          // 0..3
};

// Types 2 to 5: fast corrections of mask slots 13 * (type - 2) + 1 to + 13.
struct FastCorrections {
    int type = 2;                      // 2..5
    int iodf = 0;                      // 0..3
    int iodp = 0;                      // 0..3
    std::array<int, 13> corrections{}; // 0.125 m, -2048..2047
    std::array<int, 13> udreis{};      // 0..15
};

// Type 6: integrity information, the UDREIs of all 51 slots.
struct IntegrityInformation {
    std::array<int, 4> iodfs{};   // IODF of the blocks of types 2, 3, 4, 5: 0..3
    std::array<int, 51> udreis{}; // 0..15
};

// Type 7: fast-correction degradation factors.
struct DegradationFactors {
    int systemLatency = 0;            // 1 s, 0..15
    int iodp = 0;                     // 0..3
    std::array<int, 51> indicators{}; // degradation factor indicator a_i per slot, 0..15
};

// Type 9: navigation message of the broadcasting GEO.
struct GeoNavigation {
    int iodn = 0;  // reserved / issue of data, 0..255
    int t0 = 0;    // 16 s, 0..8191
    int ura = 0;   // 0..15
    int x = 0;     // 0.08 m, 30-bit signed
    int y = 0;     // 0.08 m, 30-bit signed
    int z = 0;     // 0.4 m, 25-bit signed
    int xRate = 0; // 0.000625 m/s, 17-bit signed
    int yRate = 0; // 0.000625 m/s, 17-bit signed
    int zRate = 0; // 0.004 m/s, 18-bit signed
    int xAcc = 0;  // 0.0000125 m/s2, 10-bit signed
    int yAcc = 0;  // 0.0000125 m/s2, 10-bit signed
    int zAcc = 0;  // 0.0000625 m/s2, 10-bit signed
    int agf0 = 0;  // 2^-31 s, 12-bit signed
    int agf1 = 0;  // 2^-40 s/s, 8-bit signed
};

// Type 10: degradation parameters (81 spare bits follow them).
struct DegradationParameters {
    int brrc = 0;        // 0.002 m, 0..1023
    int cltcLsb = 0;     // 0.002 m, 0..1023
    int cltcV1 = 0;      // 0.00005 m/s, 0..1023
    int iltcV1 = 0;      // 1 s, 0..511
    int cltcV0 = 0;      // 0.002 m, 0..1023
    int iltcV0 = 0;      // 1 s, 0..511
    int cgeoLsb = 0;     // 0.0005 m, 0..1023
    int cgeoV = 0;       // 0.00005 m/s, 0..1023
    int igeo = 0;        // 1 s, 0..511
    int cer = 0;         // 0.5 m, 0..63
    int cionoStep = 0;   // 0.001 m, 0..1023
    int iiono = 0;       // 1 s, 0..511
    int cionoRamp = 0;   // 0.000005 m/s, 0..1023
    int rssUdre = 0;     // 0..1
    int rssIono = 0;     // 0..1
    int ccovariance = 0; // 0.1, 0..127
};

// Type 12: SBAS network time and UTC offset parameters (74 spare bits follow them).
struct NetworkTime {
    int a1 = 0;               // 2^-50 s/s, 24-bit signed
    int a0 = 0;               // 2^-30 s, 32-bit signed
    int t0t = 0;              // 4096 s, 0..255
    int wnt = 0;              // week, 0..255
    int deltaTls = 0;         // 1 s, 8-bit signed
    int wnlsf = 0;            // week, 0..255
    int dn = 0;               // day, 0..255
    int deltaTlsf = 0;        // 1 s, 8-bit signed
    int utcStandard = 0;      // 0..7
    int gpsTimeOfWeek = 0;    // 1 s, 0..604799
    int gpsWeek = 0;          // week modulo 1024, 0..1023
    int glonassIndicator = 0; // 0..1
};

// One GEO of a type 17 message.
struct GeoAlmanac {
    int dataId = 0; // 0..3
    int prn = 0;    // 0..255 (0: no almanac in this place)
    int health = 0; // 0..255
    int x = 0;      // 2600 m, 15-bit signed
    int y = 0;      // 2600 m, 15-bit signed
    int z = 0;      // 26000 m, 9-bit signed
    int xRate = 0;  // 10 m/s, 3-bit signed
    int yRate = 0;  // 10 m/s, 3-bit signed
    int zRate = 0;  // 40 m/s, 4-bit signed
};

// Type 17: almanacs of three GEOs.
struct GeoAlmanacs {
    std::array<GeoAlmanac, 3> almanacs{};
    int t0 = 0; // 64 s, 0..2047
};

// Type 18: IGP mask of one band.
struct IgpMask {
    int bandCount = 0;     // number of bands broadcast, 0..15
    int band = 0;          // 0..15
    int iodi = 0;          // 0..3
    std::vector<int> igps; // IGP numbers set in the band's mask, 1..201, no repeats
};

// Type 26: ionospheric delays of the 15 IGPs of one block of a band.
struct IonosphericDelays {
    int band = 0;                 // 0..15
    int block = 0;                // 0..15
    std::array<int, 15> delays{}; // vertical delay, 0.125 m, 0..511 (511: do not use)
    std::array<int, 15> giveis{}; // 0..15
    int iodi = 0;                 // 0..3
};

// One region of a type 27 message: two corners in whole degrees.
struct ServiceRegion {
    int latitude1 = 0;  // 8-bit signed
    int longitude1 = 0; // 9-bit signed
    int latitude2 = 0;  // 8-bit signed
    int longitude2 = 0; // 9-bit signed
    int shape = 0;      // 0: triangle, 1: quadrangle
};

// Type 27: SBAS service message (15 spare bits follow it).
struct ServiceMessage {
    int iods = 0;          // 0..7
    int messageCount = 0;  // number of service messages - 1, 0..7
    int messageNumber = 0; // 0..7
    int regionCount = 0;   // 0..7 (at most 5 regions are carried)
    int priority = 0;      // 0..3
    int udreInside = 0;    // delta-UDRE indicator inside the regions, 0..15
    int udreOutside = 0;   // delta-UDRE indicator outside, 0..15
    std::array<ServiceRegion, 5> regions{};
};

// One satellite of a type 28 message.
struct CovarianceSet {
    int prnMaskNumber = 0;                                    // mask slot 0..51 (0: none)
    int scaleExponent = 0;                                    // 0..7
    int e11 = 0, e22 = 0, e33 = 0, e44 = 0;                   // 0..511
    int e12 = 0, e13 = 0, e14 = 0, e23 = 0, e24 = 0, e34 = 0; // 10-bit signed
};

// Type 28: clock-ephemeris covariance matrices of two satellites.
struct ClockEphemerisCovariance {
    int iodp = 0; // 0..3
    std::array<CovarianceSet, 2> sets{};
};

// One satellite's corrections in a long-term correction half message.
struct LongTermSatellite {
    int prnMaskNumber = 0;      // mask slot 0..51 (0: none)
    int iode = 0;               // 0..255
    int dx = 0, dy = 0, dz = 0; // 0.125 m; 9-bit signed (velocity code 0), 11-bit (code 1)
    int daf0 = 0;               // 2^-31 s; 10-bit signed (code 0), 11-bit (code 1)
};

// Long-term correction half message (106 bits). Velocity code 0 carries satellites a and
// b; velocity code 1 carries satellite a with its rates and time of applicability, and
// then b, the rates and t0 must be left zero in the other code.
struct LongTermHalf {
    int velocityCode = 0; // 0..1
    LongTermSatellite a, b;
    int dxRate = 0, dyRate = 0, dzRate = 0; // code 1: 2^-11 m/s, 8-bit signed
    int daf1 = 0;                           // code 1: 2^-39 s/s, 8-bit signed
    int t0 = 0;                             // code 1: 16 s, 0..8191
    int iodp = 0;                           // 0..3
};

// Type 24: six fast corrections with their UDREIs, and one long-term half.
struct MixedCorrections {
    std::array<int, 6> corrections{}; // 0.125 m, -2048..2047
    std::array<int, 6> udreis{};      // 0..15
    int iodp = 0;                     // 0..3
    int blockId = 0;                  // 0..3: the block of types 2 to 5 served
    int iodf = 0;                     // 0..3
    LongTermHalf longTerm;
};

// Type 25: two long-term halves.
struct LongTermCorrections {
    LongTermHalf first, second;
};

// Type 0 with every data bit 0.
struct ZeroMessage {};

// Type 0 in test mode, carrying the content of a type 2 message (whose type must be 2).
struct TestMessage {
    FastCorrections content;
};

// Type 0 carrying the test pattern 1010... in bits 19-226 ("A" digits), behind the
// IODF and IODP fields of a type 2 message; the pattern's own values are the defaults.
struct PatternMessage {
    int iodf = 2; // 0..3
    int iodp = 2; // 0..3
};

// Type 63: null message, every data bit 0.
struct NullMessage {};

using MessageFields =
    std::variant<PrnMask, FastCorrections, IntegrityInformation, DegradationFactors, GeoNavigation,
                 DegradationParameters, NetworkTime, GeoAlmanacs, IgpMask, IonosphericDelays, ServiceMessage,
                 ClockEphemerisCovariance, MixedCorrections, LongTermCorrections, ZeroMessage, TestMessage,
                 PatternMessage, NullMessage>;

// The message type number that the fields are sent as (0 for the three type 0 forms).
int MessageTypeOf(const MessageFields &fields);

// The three preambles that successive messages cycle through.
inline constexpr std::array<std::uint8_t, 3> kPreambles{0x53, 0x9A, 0xC6};

// The 250 message bits, most significant bit of byte 0 first, in 32 bytes whose last six
// bits are 0.
using MessageBits = std::array<std::uint8_t, 32>;

MessageBits EncodeMessage(const MessageFields &fields, std::uint8_t preamble);

// The 64 upper-case hex digits of the message.
std::string MessageHex(const MessageFields &fields, std::uint8_t preamble = kPreambles[0]);
std::string BitsToHex(const MessageBits &bits);

// CRC-24Q (polynomial 0x1864CFB, initial value 0) of the first bitCount bits of data,
// most significant bit of each byte first.
std::uint32_t Crc24Q(const std::uint8_t *data, std::size_t bitCount);

// Time stamp of a message line (UTC). Years 2000 to 2099 (written as two digits).
struct MessageTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Throws std::invalid_argument naming the field that makes no valid time stamp.
void CheckMessageTime(const MessageTime &time);

// GPS - UTC in whole seconds at the time (leap seconds since 2000).
int GpsUtcSeconds(const MessageTime &time);

// The preamble of the message sent at the time: the 24-bit preamble starts at GPS
// seconds divisible by 3.
std::uint8_t PreambleAt(const MessageTime &time);

// One message line, without line end: the fields encoded with the preamble of the time.
std::string MessageLine(int geoPrn, const MessageTime &time, const MessageFields &fields);

// One message line of the given type and message text, without line end. The GEO PRN is
// 100..999 (three columns), the type 0..63; the text is written as given.
std::string FormatMessageLine(int geoPrn, const MessageTime &time, int type, std::string_view hex);

} // namespace qv::sbas
