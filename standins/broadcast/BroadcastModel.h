#pragma once
// A sample SBAS broadcast: what each of the five GEOs sends in every UTC second.
//
// Everything is a pure function of the seed, the GEO and the second, so an hour comes out
// the same whichever period it is generated in. One ground network drives all GEOs: the
// satellites' corrections and integrity depend on the seed and the PRN only, while each
// GEO has its own mask epochs, schedule phase and losses.
//
// Schedule of a GEO, in frames of 12 s:
//   seconds 0, 6   fast corrections of mask block 1 (type 2; test-mode GEO: type 0 with
//                  type 2 content)
//   seconds 1, 7   block 2 (type 3)
//   second  2      block 3 and a long-term half (type 24); second 8 block 3 (type 4)
//   second  4      UDREIs of all slots (type 6)
//   the other five seconds carry the slower messages, laid out over 300 s: per minute the
//   mask (1), degradation factors (7), GEO navigation (9), degradation parameters (10),
//   covariance (28) and eight long-term corrections (25); per 150 s every IGP mask band
//   (18) and every ionospheric block (26); per 300 s network time (12), GEO almanacs (17)
//   and the service message (27); null messages (63) fill the rest, the test-mode GEO
//   sending one all-zero type 0 among them every 300 s.
// A new mask (and IODP) comes every 12 h, two minutes ahead of the corrections using it.
#include "standins/broadcast/SbasEncoder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv::broadcast {

// UTC seconds since 1970-01-01 00:00:00, leap seconds not counted.
using Seconds = std::int64_t;

inline constexpr std::array<int, 5> kGeoPrns{120, 122, 124, 126, 131};
// The GEO whose broadcast is in test mode: its block-1 fast corrections go out as type 0.
inline constexpr int kTestModeGeo = 131;

sbas::MessageTime ToMessageTime(Seconds t);
// Start of the hour; throws std::invalid_argument for a day or hour that does not exist.
Seconds HourStart(int year, int dayOfYear, int hour);
int DayOfYear(const sbas::MessageTime &time);

class GeoBroadcast {
  public:
    // The drawn traits of one satellite of the mask (defined with the model).
    struct Satellite;

    // Throws std::invalid_argument for a PRN that is not one of kGeoPrns.
    GeoBroadcast(int geoPrn, std::uint64_t seed);

    int GeoPrn() const { return geo_; }

    // Whether the message of second t is lost: single seconds and short outages.
    bool IsLost(Seconds t) const;
    // The message of second t, lost or not.
    sbas::MessageFields MessageAt(Seconds t) const;
    // Its message-file line (without line end).
    std::string LineAt(Seconds t) const;
    // The lines of the hour that starts at hourStart, each ended by CR LF.
    std::string HourText(Seconds hourStart) const;

    // The PRN mask and its IODP in force at second t.
    const std::vector<int> &MaskPrns(Seconds t) const;
    int Iodp(Seconds t) const;

  private:
    std::int64_t Shifted(Seconds t) const { return t + phase_; }
    long long MaskEpoch(Seconds t) const;
    const Satellite &SatelliteOf(int prn) const;
    void FillFastCorrections(Seconds t, int firstSlot, int count, int *corrections, int *udreis) const;
    sbas::LongTermHalf LongTermHalfAt(Seconds t, long long firstSlot, int velocityCode) const;

    sbas::MessageFields SlowMessage(Seconds t, int type, int index, long long superframe) const;
    sbas::MessageFields FastCorrectionBlock(Seconds t, int block) const;
    sbas::MessageFields Integrity(Seconds t) const;
    sbas::MessageFields Mixed(Seconds t) const;
    sbas::MessageFields LongTerm(Seconds t, long long index) const;
    sbas::MessageFields Degradation(Seconds t) const;
    sbas::MessageFields Navigation(Seconds t) const;
    sbas::MessageFields NetworkTimeAt(Seconds t) const;
    sbas::MessageFields Almanacs(Seconds t) const;
    sbas::MessageFields Covariance(Seconds t, long long index) const;
    sbas::MessageFields IgpMaskOf(int band) const;
    sbas::MessageFields Ionosphere(Seconds t, int block) const;

    int geo_;
    std::uint64_t seed_;
    int phase_;           // schedule shift of this GEO, s
    long long maskPhase_; // shift of its mask epochs, s
    std::array<std::vector<int>, 2> masks_;
    std::shared_ptr<const std::vector<Satellite>> satellites_; // indexed by PRN
};

} // namespace qv::broadcast
