/*
 * Builds, from a seed alone, the SBAS message each GEO sends in any UTC second, so the same second
 * always yields the same fields. Every random choice is a Hash of the seed and keys naming what is
 * drawn. Fixed tables are built once on first use: the GPS PRNs, the IGP bands, the ionospheric
 * blocks and the slow-slot schedule. The constructor draws each masked satellite's traits into a
 * vector indexed by PRN, and Dynamics turns those traits and the second into UDREIs and
 * corrections. MessageAt picks a builder from the second's place in its 12 s frame and 300 s
 * superframe, and HourText formats the seconds that are not lost.
 */
#include "standins/broadcast/BroadcastModel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace qv::broadcast {

using namespace qv::sbas;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRate = 7.2921151467e-5; // rad/s
constexpr double kGeoRadius = 42164170.0;      // m
constexpr Seconds kGpsEpoch = 315964800;       // 1980-01-06 00:00:00 UTC
constexpr int kMaskEpoch = 43200;              // a mask (and IODP) lasts half a day
constexpr int kMaskLead = 120;                 // a new mask is sent this long before it is used
constexpr int kIodeEpoch = 7200;               // a satellite's ephemeris lasts two hours
constexpr int kFrame = 12;
constexpr int kSuperframe = 300;
constexpr int kSlowSlots = 125; // five per frame, 25 frames per superframe
constexpr int kSlowInFrame[kFrame] = {-1, -1, -1, 0, -1, 1, -1, -1, -1, 2, 3, 4};
constexpr int kLongTermPerSuperframe = 40;
constexpr int kCovariancePerSuperframe = 5;

long long FloorDiv(long long a, long long b) {
    // Truncating division is corrected down by one when there is a remainder and the signs differ,
    // so the quotient rounds toward minus infinity: FloorDiv(-7, 3) gives -2 - 1 = -3, and
    // FloorMod(-7, 3) then gives 2.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}
long long FloorMod(long long a, long long b) {
    return a - FloorDiv(a, b) * b;
}

// Odd multipliers and xor-shifts are each invertible, so distinct inputs give distinct outputs
// while neighbouring inputs come out unrelated.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Every random choice of the broadcast is a hash of the seed and what it is about.
std::uint64_t Hash(std::uint64_t seed, std::initializer_list<long long> keys) {
    // Keys are folded in order, so {1, 2} and {2, 1} hash differently; character keys such as 'M'
    // separate draws that share the other keys.
    std::uint64_t h = Mix(seed);
    for (long long k : keys)
        h = Mix(h ^ static_cast<std::uint64_t>(k));
    return h;
}

double Unit(std::uint64_t h) {
    // The top 53 bits scaled by 2^-53 give a double in [0, 1) that never reaches 1.
    return double(h >> 11) * 0x1.0p-53;
}

double Uniform(std::uint64_t h, double lo, double hi) {
    return lo + (hi - lo) * Unit(h);
}

// A value in counts of unit, rounded and held within a signed field of the given width.
int Counts(double value, double unit, int width) {
    // For width 12 the limit is 2047, so results stay in -2048..2047; 3.3 m in units of 0.125
    // rounds 26.4 to 26.
    const double limit = double((1LL << (width - 1)) - 1);
    return int(std::clamp(std::round(value / unit), -limit - 1, limit));
}

long long DaysFromCivil(int y, int m, int d) {
    // Years are counted from March so that the leap day falls at the end of the year; the result
    // is days since 1970-01-01.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

MessageTime CivilFromSeconds(Seconds t) {
    // FloorDiv keeps the second of day in 0..86399 even for times before 1970.
    long long z = FloorDiv(t, 86400);
    const long long second = t - z * 86400;
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    MessageTime time;
    time.day = int(doy - (153 * mp + 2) / 5 + 1);
    time.month = int(mp < 10 ? mp + 3 : mp - 9);
    time.year = int(yoe + era * 400 + (time.month <= 2));
    time.hour = int(second / 3600);
    time.minute = int(second / 60 % 60);
    time.second = int(second % 60);
    return time;
}

// Any PRN not listed, 131 included, takes the last longitude.
double GeoLongitude(int geo) {
    switch (geo) {
    case 120:
        return -15.5;
    case 122:
        return -54.0;
    case 124:
        return 21.5;
    case 126:
        return 25.0;
    default:
        return 64.5;
    }
}

// GPS satellites of the network's mask: all of 1 to 32 but three, then the GEOs that
// range; the second mask adds one more GEO at the end, so the slots before it stay.
const std::vector<int> &GpsPrns() {
    // Leaves 29 PRNs; with GEOs 120 and 124 appended the first mask has 31 slots and the second
    // 32.
    static const std::vector<int> prns = [] {
        std::vector<int> v;
        for (int prn = 1; prn <= 32; ++prn)
            if (prn != 4 && prn != 11 && prn != 28)
                v.push_back(prn);
        return v;
    }();
    return prns;
}

// The IGPs of the broadcast's bands: bands 3, 4 and 5 between 20N and 75N, and band 9
// (north of 60N) between 40W and 60E.
struct Band {
    // The three vectors run in parallel, one entry per kept IGP.
    int number;
    std::vector<int> igps; // IGP numbers within the band, ascending
    std::vector<double> latitude, longitude;
};

const std::vector<Band> &Bands() {
    static const std::vector<Band> bands = [] {
        std::vector<Band> all;
        for (int number : {3, 4, 5}) {
            Band band{number, {}, {}, {}};
            int igp = 0;
            // Columns of 28, 27 and 23 points differ only in their southern and northern ends;
            // column c of band b lies at longitude -180 + 40b + 5c.
            static constexpr int columnSizes[8] = {28, 23, 27, 23, 27, 23, 27, 23};
            for (int c = 0; c < 8; ++c) {
                std::vector<double> lats;
                if (columnSizes[c] == 28)
                    lats.push_back(-85);
                if (columnSizes[c] >= 27)
                    lats.insert(lats.end(), {-75, -65});
                for (int lat = -55; lat <= 55; lat += 5)
                    lats.push_back(lat);
                if (columnSizes[c] >= 27)
                    lats.insert(lats.end(), {65, 75});
                for (double lat : lats) {
                    // The counter advances for every grid point, kept or not, so each kept IGP
                    // keeps its number in the full band.
                    ++igp;
                    if (lat >= 20 && lat <= 75) {
                        band.igps.push_back(igp);
                        band.latitude.push_back(lat);
                        band.longitude.push_back(-180 + 40 * number + 5 * c);
                    }
                }
            }
            // Each of bands 3 to 5 keeps 72 IGPs: ten in the 28- and 27-point columns and eight in
            // the 23-point ones.
            all.push_back(band);
        }
        Band polar{9, {}, {}, {}};
        int igp = 0;
        const struct {
            double latitude, spacing;
            int count;
        } rings[] = {{60, 5, 72}, {65, 5, 72}, {70, 10, 36}, {75, 30, 12}};
        for (const auto &ring : rings)
            for (int i = 0; i < ring.count; ++i) {
                ++igp;
                const double lon = -180 + ring.spacing * i;
                if (lon >= -40 && lon <= 60) {
                    polar.igps.push_back(igp);
                    polar.latitude.push_back(ring.latitude);
                    polar.longitude.push_back(lon);
                }
            }
        all.push_back(polar);
        return all;
    }();
    return bands;
}

struct IonoBlock {
    int band; // index into Bands()
    int block;
};

const std::vector<IonoBlock> &IonoBlocks() {
    static const std::vector<IonoBlock> blocks = [] {
        std::vector<IonoBlock> v;
        for (int b = 0; b < int(Bands().size()); ++b)
            for (int k = 0; k * 15 < int(Bands()[b].igps.size()); ++k)
                v.push_back({b, k});
        return v;
    }();
    return blocks;
}

} // namespace

// Traits are drawn once per masked PRN; orbitPhase[0..2] drive the position swings and
// orbitPhase[3] the clock swing.
struct GeoBroadcast::Satellite {
    int prn = 0;
    bool geo = false;
    double visibilityPhase = 0;
    double prcAmplitude[2] = {}, prcPeriod[2] = {}, prcPhase[2] = {};
    double orbitPhase[4] = {};
    double orbitPeriod = 0;
    double iodePhase = 0;
    int iodeBase = 0;
    int indicator = 0; // degradation factor indicator a_i
};

namespace {

// A slow slot of the superframe: the message type and which of its kind it is.
struct SlotMessage {
    // A slot left at these defaults holds a null message.
    int type = 63;
    int index = 0;
};

// Declared ahead so MessageAt can use it; the table itself is built at the end.
const std::array<SlotMessage, kSlowSlots> &SlowTable();

} // namespace

MessageTime ToMessageTime(Seconds t) {
    return CivilFromSeconds(t);
}

Seconds HourStart(int year, int dayOfYear, int hour) {
    if (year < 2000 || year > 2099)
        throw std::invalid_argument("year " + std::to_string(year) + " is outside 2000..2099");
    // Only 2000..2099 is accepted; days is 365 or 366, so day 60 of 2024 is 29 February.
    const long long first = DaysFromCivil(year, 1, 1);
    const long long days = DaysFromCivil(year + 1, 1, 1) - first;
    if (dayOfYear < 1 || dayOfYear > days)
        throw std::invalid_argument("day of year " + std::to_string(dayOfYear) + " is outside 1.." +
                                    std::to_string(days));
    if (hour < 0 || hour > 23)
        throw std::invalid_argument("hour " + std::to_string(hour) + " is outside 0..23");
    return (first + dayOfYear - 1) * 86400 + hour * 3600;
}

int DayOfYear(const MessageTime &time) {
    return int(DaysFromCivil(time.year, time.month, time.day) - DaysFromCivil(time.year, 1, 1) + 1);
}

GeoBroadcast::GeoBroadcast(int geoPrn, std::uint64_t seed) : geo_(geoPrn), seed_(seed) {
    const auto at = std::find(kGeoPrns.begin(), kGeoPrns.end(), geoPrn);
    if (at == kGeoPrns.end())
        throw std::invalid_argument("GEO PRN " + std::to_string(geoPrn) +
                                    " is not one of 120, 122, 124, 126, 131");
    // Shifts the frame schedule by 0, 2, 4, 6 or 8 s according to the GEO's place in kGeoPrns.
    phase_ = 2 * int(at - kGeoPrns.begin());
    // Each GEO changes masks at its own time of day, drawn in 0..43199 s.
    maskPhase_ = (long long)(Hash(seed, {geoPrn, 'M'}) % kMaskEpoch);
    masks_[0] = GpsPrns();
    masks_[0].insert(masks_[0].end(), {120, 124});
    masks_[1] = masks_[0];
    masks_[1].push_back(126);

    // 211 entries allow PRNs up to 210; entries outside the mask keep prn 0 and zero traits.
    auto satellites = std::make_shared<std::vector<Satellite>>(211);
    for (int prn : masks_[1]) {
        Satellite &s = (*satellites)[prn];
        s.prn = prn;
        s.geo = prn >= 120;
        // Draws are keyed by PRN and not by GEO, so every GEO of one seed describes a satellite
        // alike.
        auto h = [&](long long what) { return Hash(seed, {prn, what}); };
        s.visibilityPhase = Uniform(h(1), 0, 2 * kPi);
        s.prcAmplitude[0] = Uniform(h(2), 0.5, 4.0);
        s.prcPeriod[0] = Uniform(h(3), 2400, 7200);
        s.prcPhase[0] = Uniform(h(4), 0, 2 * kPi);
        s.prcAmplitude[1] = Uniform(h(5), 0.2, 1.0);
        s.prcPeriod[1] = Uniform(h(6), 300, 900);
        s.prcPhase[1] = Uniform(h(7), 0, 2 * kPi);
        for (int i = 0; i < 4; ++i)
            s.orbitPhase[i] = Uniform(h(8 + i), 0, 2 * kPi);
        s.orbitPeriod = Uniform(h(12), 5000, 15000);
        s.iodePhase = Uniform(h(13), 0, kIodeEpoch);
        s.iodeBase = int(h(14) % 256);
        // GEOs get indicator 9 and GPS satellites 3 to 6.
        s.indicator = s.geo ? 9 : 3 + int(h(15) % 4);
    }
    satellites_ = std::move(satellites);
}

long long GeoBroadcast::MaskEpoch(Seconds t) const {
    // Epochs start every 43200 s, offset by maskPhase_.
    return FloorDiv(t + maskPhase_, kMaskEpoch);
}

const std::vector<int> &GeoBroadcast::MaskPrns(Seconds t) const {
    // Masks alternate with epoch parity, the odd epochs using the second mask with GEO 126 added.
    return masks_[MaskEpoch(t) & 1];
}

int GeoBroadcast::Iodp(Seconds t) const {
    // IODP runs 0, 1, 2, 3 with successive mask epochs, so the mask and the IODP change together.
    return int(FloorMod(MaskEpoch(t), 4));
}

const GeoBroadcast::Satellite &GeoBroadcast::SatelliteOf(int prn) const {
    return (*satellites_)[prn];
}

bool GeoBroadcast::IsLost(Seconds t) const {
    // About one second in five hundred is dropped on its own, drawn per GEO and second.
    if (Unit(Hash(seed_, {geo_, t, 'L'})) < 0.002)
        return true;
    // Outages of 5 to 60 s begin in about one hour in five.
    const long long hour = FloorDiv(t, 3600);
    // The previous hour is checked too, since an outage starting near its end can run up to 60 s
    // into this one.
    for (long long h : {hour, hour - 1}) {
        const std::uint64_t draw = Hash(seed_, {geo_, h, 'O'});
        if (Unit(draw) >= 0.2)
            continue;
        const Seconds start = h * 3600 + Seconds(Unit(Mix(draw)) * 3600);
        // Lengths span 5 to 60 s.
        const Seconds length = 5 + Seconds(Mix(Mix(draw)) % 56);
        if (t >= start && t < start + length)
            return true;
    }
    return false;
}

namespace {

// The satellite dynamics, shared by every GEO of the network.
struct Dynamics {
    std::uint64_t seed;

    // Epochs are two hours long and shifted per satellite by iodePhase, so ephemerides do not all
    // change together.
    long long IodeEpoch(const GeoBroadcast::Satellite &s, Seconds t) const {
        return FloorDiv(t + Seconds(s.iodePhase), kIodeEpoch);
    }
    int Iode(const GeoBroadcast::Satellite &s, Seconds t) const {
        // 37 is coprime to 256, so successive epochs step through all 256 IODEs before one
        // repeats.
        return int(FloorMod(s.iodeBase + 37 * IodeEpoch(s, t), 256));
    }

    // Set "do not use" for 2 to 12 minutes, in about one hour in seventy per satellite.
    bool DoNotUse(const GeoBroadcast::Satellite &s, Seconds t) const {
        const long long hour = FloorDiv(t, 3600);
        for (long long h : {hour, hour - 1}) {
            const std::uint64_t draw = Hash(seed, {s.prn, h, 'D'});
            if (Unit(draw) >= 0.015)
                continue;
            const Seconds start = h * 3600 + Seconds(Unit(Mix(draw)) * 3600);
            // Lengths span 120 to 719 s, so an event begun in the previous hour can still be in
            // force.
            const Seconds length = 120 + Seconds(Mix(Mix(draw)) % 600);
            if (t >= start && t < start + length)
                return true;
        }
        return false;
    }

    // GPS satellites are monitored while the network sees them (about 60 % of their
    // orbit), better the higher they stand; the ranging GEOs get a coarse UDRE.
    int Udrei(const GeoBroadcast::Satellite &s, Seconds t) const {
        if (DoNotUse(s, t))
            return 15;
        // One GEO ten-minute period in five reports 13 rather than 12.
        if (s.geo)
            return Hash(seed, {s.prn, FloorDiv(t, 600), 'G'}) % 5 == 0 ? 13 : 12;
        const double v = std::sin(2 * kPi * double(t) / 43082.0 + s.visibilityPhase);
        if (v < -0.35)
            return 14;
        // v in -0.35..1 maps to 11..4: v = 0 gives 11 - int(2.07) = 9, v = 1 gives 4; the jitter
        // below can add one, up to 12.
        int udrei = 11 - int(7.999 * (v + 0.35) / 1.35);
        if (Hash(seed, {s.prn, FloorDiv(t, 60), 'J'}) % 4 == 0)
            ++udrei;
        return udrei;
    }

    // Fast correction in metres: two slow swings, a step at each new ephemeris, noise.
    double Prc(const GeoBroadcast::Satellite &s, Seconds t) const {
        double prc = 0;
        for (int i = 0; i < 2; ++i)
            prc += s.prcAmplitude[i] * std::sin(2 * kPi * double(t) / s.prcPeriod[i] + s.prcPhase[i]);
        // This offset is fixed within an IODE epoch, so the correction steps when the ephemeris
        // changes.
        prc += Uniform(Hash(seed, {s.prn, IodeEpoch(s, t), 'S'}), -1.0, 1.0);
        prc += Uniform(Hash(seed, {s.prn, t, 'N'}), -0.1, 0.1);
        return prc;
    }

    struct LongTermValues {
        double position[3], clock; // m, s
        double rate[3], clockRate; // m/s, s/s
    };

    // Long-term corrections: an offset per ephemeris and a slow swing around it.
    LongTermValues LongTerm(const GeoBroadcast::Satellite &s, double t) const {
        LongTermValues v{};
        // The epoch comes from the whole second below t, while the swings use t itself.
        const long long epoch = IodeEpoch(s, Seconds(std::floor(t)));
        const double w = 2 * kPi / s.orbitPeriod;
        for (int i = 0; i < 3; ++i) {
            const double offset = Uniform(Hash(seed, {s.prn, epoch, 'X' + i}), -2.5, 2.5);
            v.position[i] = offset + 0.6 * std::sin(w * t + s.orbitPhase[i]);
            // The rates are the time derivatives of the swings; the per-epoch offsets add nothing
            // to them.
            v.rate[i] = 0.6 * w * std::cos(w * t + s.orbitPhase[i]);
        }
        const double wc = w / 1.3;
        v.clock = Uniform(Hash(seed, {s.prn, epoch, 'C'}), -25e-9, 25e-9) +
                  4e-9 * std::sin(wc * t + s.orbitPhase[3]);
        v.clockRate = 4e-9 * wc * std::cos(wc * t + s.orbitPhase[3]);
        return v;
    }
};

} // namespace

void GeoBroadcast::FillFastCorrections(Seconds t, int firstSlot, int count, int *corrections,
                                       int *udreis) const {
    const Dynamics dynamics{seed_};
    const std::vector<int> &mask = MaskPrns(t);
    for (int i = 0; i < count; ++i) {
        const int slot = firstSlot + i;
        // Slots past the mask end, as in the later blocks of a 31- or 32-slot mask, are sent as
        // zero with UDREI 15.
        if (slot >= int(mask.size())) {
            corrections[i] = 0;
            udreis[i] = 15;
            continue;
        }
        const Satellite &s = SatelliteOf(mask[slot]);
        udreis[i] = dynamics.Udrei(s, t);
        // A satellite with UDREI 14 has its correction zeroed; 12 bits of 0.125 m cover about ±256
        // m.
        corrections[i] = udreis[i] == 14 ? 0 : Counts(dynamics.Prc(s, t), 0.125, 12);
    }
}

LongTermHalf GeoBroadcast::LongTermHalfAt(Seconds t, long long firstSlot, int velocityCode) const {
    const Dynamics dynamics{seed_};
    const std::vector<int> &mask = MaskPrns(t);
    const long long n = static_cast<long long>(mask.size());
    LongTermHalf half;
    half.velocityCode = velocityCode;
    half.iodp = Iodp(t);
    // Returns the computed values so the velocity-code-1 branch can also send the rates.
    auto fill = [&](LongTermSatellite &out, long long slot, double at, int width, int clockWidth) {
        const Satellite &s = SatelliteOf(mask[slot]);
        const Dynamics::LongTermValues v = dynamics.LongTerm(s, at);
        out.prnMaskNumber = int(slot + 1);
        out.iode = dynamics.Iode(s, t);
        out.dx = Counts(v.position[0], 0.125, width);
        out.dy = Counts(v.position[1], 0.125, width);
        out.dz = Counts(v.position[2], 0.125, width);
        out.daf0 = Counts(v.clock, 0x1.0p-31, clockWidth);
        return v;
    };
    if (velocityCode == 0) {
        // Code 0 sends two adjacent slots, wrapping round the mask, with 9-bit position and 10-bit
        // clock fields.
        fill(half.a, FloorMod(firstSlot, n), double(t), 9, 10);
        fill(half.b, FloorMod(firstSlot + 1, n), double(t), 9, 10);
    } else {
        // Corrections at the time of applicability, the last 16-second mark of the day.
        const Seconds dayStart = FloorDiv(t, 86400) * 86400;
        // With t 1000 s into the day, t0 is 62 and the corrections refer to second 992.
        half.t0 = int((t - dayStart) / 16);
        const auto v = fill(half.a, FloorMod(firstSlot, n), double(dayStart + 16 * half.t0), 11, 11);
        half.dxRate = Counts(v.rate[0], 0x1.0p-11, 8);
        half.dyRate = Counts(v.rate[1], 0x1.0p-11, 8);
        half.dzRate = Counts(v.rate[2], 0x1.0p-11, 8);
        half.daf1 = Counts(v.clockRate, 0x1.0p-39, 8);
    }
    return half;
}

MessageFields GeoBroadcast::FastCorrectionBlock(Seconds t, int block) const {
    FastCorrections f;
    f.type = 2 + block;
    // IODF cycles 0, 1, 2 every 6 s of shifted time, so both sends of one block within a frame
    // carry different IODFs.
    f.iodf = int(FloorMod(FloorDiv(Shifted(t), 6), 3));
    f.iodp = Iodp(t);
    FillFastCorrections(t, 13 * block, 13, f.corrections.data(), f.udreis.data());
    // Only block 1 of the test-mode GEO is wrapped; its other blocks go out normally.
    if (block == 0 && geo_ == kTestModeGeo)
        return TestMessage{f};
    return f;
}

MessageFields GeoBroadcast::Mixed(Seconds t) const {
    MixedCorrections m;
    // Slots 26 to 31 carry six corrections, the tail of a 32-slot mask.
    FillFastCorrections(t, 26, 6, m.corrections.data(), m.udreis.data());
    m.iodp = Iodp(t);
    m.blockId = 2;
    m.iodf = int(FloorMod(FloorDiv(Shifted(t), 6), 3));
    // The long-term half advances two slots per frame, wrapping round the mask.
    m.longTerm = LongTermHalfAt(t, 2 * FloorDiv(Shifted(t), kFrame), 0);
    return m;
}

MessageFields GeoBroadcast::Integrity(Seconds t) const {
    IntegrityInformation m;
    const int iodf = int(FloorMod(FloorDiv(Shifted(t), 6), 3));
    m.iodfs = {iodf, iodf, iodf, 0};
    std::array<int, 51> corrections{};
    // Only the UDREIs are kept; the corrections are filled into a scratch array and dropped.
    FillFastCorrections(t, 0, 51, corrections.data(), m.udreis.data());
    return m;
}

// Long-term message m of the broadcast: three in four carry four satellites with velocity
// code 0; every fourth carries one with velocity code 1 and two with code 0.
MessageFields GeoBroadcast::LongTerm(Seconds t, long long m) const {
    // Each group of four messages covers 15 slots: with m = 4, 5, 6 the first slot is 15, 19, 23
    // and four slots are sent; with m = 7 it is 27, one at code 1 and slots 28 and 29 at code 0.
    const long long first = 15 * FloorDiv(m, 4) + 4 * FloorMod(m, 4);
    LongTermCorrections c;
    if (FloorMod(m, 4) == 3) {
        c.first = LongTermHalfAt(t, first, 1);
        c.second = LongTermHalfAt(t, first + 1, 0);
    } else {
        c.first = LongTermHalfAt(t, first, 0);
        c.second = LongTermHalfAt(t, first + 2, 0);
    }
    return c;
}

MessageFields GeoBroadcast::Degradation(Seconds t) const {
    DegradationFactors m;
    m.systemLatency = 2;
    m.iodp = Iodp(t);
    const std::vector<int> &mask = MaskPrns(t);
    // Indicators follow mask order, one per mask slot.
    for (std::size_t i = 0; i < mask.size(); ++i)
        m.indicators[i] = SatelliteOf(mask[i]).indicator;
    return m;
}

MessageFields GeoBroadcast::Navigation(Seconds t) const {
    // A slightly inclined orbit with a small east-west libration, at the last 16 s mark.
    const Seconds dayStart = FloorDiv(t, 86400) * 86400;
    GeoNavigation m;
    m.t0 = int((t - dayStart) / 16);
    const double at = double(dayStart + 16 * m.t0);
    // The random term is fixed per GEO, so the libration and inclination phase advance only with
    // Earth rotation.
    const double phase = kEarthRate * at + Uniform(Hash(seed_, {geo_, 'P'}), 0, 2 * kPi);
    const double inclination = 0.6 * kPi / 180;
    const double libration = 0.05 * kPi / 180;
    const double lon = GeoLongitude(geo_) * kPi / 180 + libration * std::sin(phase);
    // Rates and acceleration are the first and second derivatives of the sinusoidal longitude.
    const double lonRate = libration * kEarthRate * std::cos(phase);
    const double lonAcc = -libration * kEarthRate * kEarthRate * std::sin(phase);
    const double z = kGeoRadius * std::sin(inclination) * std::sin(phase);
    const double zRate = kGeoRadius * std::sin(inclination) * kEarthRate * std::cos(phase);
    m.ura = 6;
    m.x = Counts(kGeoRadius * std::cos(lon), 0.08, 30);
    m.y = Counts(kGeoRadius * std::sin(lon), 0.08, 30);
    m.z = Counts(z, 0.4, 25);
    m.xRate = Counts(-kGeoRadius * std::sin(lon) * lonRate, 0.000625, 17);
    m.yRate = Counts(kGeoRadius * std::cos(lon) * lonRate, 0.000625, 17);
    m.zRate = Counts(zRate, 0.004, 18);
    // Second derivatives of R cos(lon) and R sin(lon) with lon varying in time.
    m.xAcc =
        Counts(-kGeoRadius * (std::cos(lon) * lonRate * lonRate + std::sin(lon) * lonAcc), 0.0000125, 10);
    m.yAcc = Counts(kGeoRadius * (std::cos(lon) * lonAcc - std::sin(lon) * lonRate * lonRate), 0.0000125, 10);
    // z is a sinusoid at Earth's rotation rate, so its acceleration is -ω²z.
    m.zAcc = Counts(-kEarthRate * kEarthRate * z, 0.0000625, 10);
    m.agf0 = Counts(Uniform(Hash(seed_, {geo_, FloorDiv(t, 86400), 'K'}), -30e-9, 30e-9), 0x1.0p-31, 12);
    m.agf1 = 0;
    return m;
}

MessageFields GeoBroadcast::NetworkTimeAt(Seconds t) const {
    const int leap = GpsUtcSeconds(ToMessageTime(t));
    // Adding the leap seconds converts UTC since 1970 to seconds since the GPS epoch.
    const Seconds gps = t - kGpsEpoch + leap;
    const long long week = gps / 604800;
    const long long day = FloorDiv(t, 86400);
    NetworkTime m;
    // Keyed only by day, so every GEO of a seed sends the same UTC parameters.
    m.a1 = Counts(Uniform(Hash(seed_, {day, 'A'}), -2e-14, 2e-14), 0x1.0p-50, 24);
    m.a0 = Counts(Uniform(Hash(seed_, {day, 'B'}), -5e-9, 5e-9), 0x1.0p-30, 32);
    m.gpsTimeOfWeek = int(gps % 604800);
    // The reference time is carried in units of 4096 s.
    m.t0t = m.gpsTimeOfWeek / 4096;
    // The week is sent modulo 256 here and modulo 1024 below.
    m.wnt = int(week % 256);
    m.deltaTls = leap;
    m.wnlsf = 1929 % 256; // the leap second at the end of 2016
    m.dn = 7;
    m.deltaTlsf = 18;
    m.utcStandard = 2;
    m.gpsWeek = int(week % 1024);
    return m;
}

MessageFields GeoBroadcast::Almanacs(Seconds t) const {
    GeoAlmanacs m;
    const int prns[3] = {120, 124, 126};
    for (int i = 0; i < 3; ++i) {
        const double lon = GeoLongitude(prns[i]) * kPi / 180;
        m.almanacs[i].prn = prns[i];
        // At 2600 m per count the 15-bit limit of 16383 counts reaches 42.6e6 m, just above the
        // orbit radius.
        m.almanacs[i].x = Counts(kGeoRadius * std::cos(lon), 2600, 15);
        m.almanacs[i].y = Counts(kGeoRadius * std::sin(lon), 2600, 15);
    }
    // Time of day in 64-s units.
    m.t0 = int(FloorMod(t, 86400) / 64);
    return m;
}

MessageFields GeoBroadcast::Covariance(Seconds t, long long index) const {
    const std::vector<int> &mask = MaskPrns(t);
    const long long n = static_cast<long long>(mask.size());
    const Dynamics dynamics{seed_};
    ClockEphemerisCovariance m;
    m.iodp = Iodp(t);
    for (int i = 0; i < 2; ++i) {
        CovarianceSet &set = m.sets[i];
        // Message index i carries slots 2i and 2i+1, wrapping round the mask.
        const long long slot = FloorMod(2 * index + i, n);
        const Satellite &s = SatelliteOf(mask[slot]);
        const long long epoch = dynamics.IodeEpoch(s, t);
        auto draw = [&](int what, double lo, double hi) {
            // Elements are drawn per IODE epoch, so they change with the ephemeris; int()
            // truncates toward zero.
            return int(Uniform(Hash(seed_, {s.prn, epoch, what}), lo, hi));
        };
        set.prnMaskNumber = int(slot + 1);
        set.scaleExponent = 3;
        set.e11 = draw(1, 40, 200);
        set.e22 = draw(2, 40, 200);
        set.e33 = draw(3, 40, 200);
        set.e44 = draw(4, 40, 200);
        set.e12 = draw(5, -60, 60);
        set.e13 = draw(6, -60, 60);
        set.e14 = draw(7, -60, 60);
        set.e23 = draw(8, -60, 60);
        set.e24 = draw(9, -60, 60);
        set.e34 = draw(10, -60, 60);
    }
    return m;
}

MessageFields GeoBroadcast::IgpMaskOf(int band) const {
    IgpMask m;
    m.bandCount = int(Bands().size());
    // band indexes Bands(), not the band number; the IODI stays 1, so the masks never change.
    m.band = Bands()[band].number;
    m.iodi = 1;
    m.igps = Bands()[band].igps;
    return m;
}

// Vertical delays: a day-side bulge following the sun, larger towards the equator.
MessageFields GeoBroadcast::Ionosphere(Seconds t, int index) const {
    const IonoBlock &ib = IonoBlocks()[index];
    const Band &band = Bands()[ib.band];
    IonosphericDelays m;
    m.band = band.number;
    m.block = ib.block;
    m.iodi = 1;
    const double utcHours = double(FloorMod(t, 86400)) / 3600.0;
    for (int i = 0; i < 15; ++i) {
        const int k = 15 * ib.block + i;
        if (k >= int(band.igps.size()))
            break;
        const double lat = band.latitude[k];
        // Adding 48 h keeps the fmod argument positive: UTC 10 h at 40W gives 55.33 h, local time
        // 7.33 h.
        const double localTime = std::fmod(utcHours + band.longitude[k] / 15.0 + 48.0, 24.0);
        // The bulge peaks at 14 h local time and is zero through the night half of the day.
        const double sun = std::max(0.0, std::cos(2 * kPi * (localTime - 14.0) / 24.0));
        // Latitude 20 gives 0.93 and 60 gives 0.4; 75 gives 0.2, raised to the floor of 0.3.
        const double strength = std::clamp(1.2 - lat / 75.0, 0.3, 1.2);
        const double swing = std::sin(2 * kPi * double(t) / 5400.0 + band.igps[k]);
        const double delay = 1.0 + 9.0 * strength * std::pow(sun, 1.5) + 0.4 * strength * swing;
        // Delays are counted in 0.125 m, held within 0..510 counts, 63.75 m.
        m.delays[i] = std::clamp(int(std::lround(delay / 0.125)), 0, 510);
        // The polar IGPs drop out of monitoring now and then.
        const bool unmonitored =
            lat >= 70 && Hash(seed_, {band.number, band.igps[k], FloorDiv(t, 3600), 'V'}) % 3 == 0;
        // Monitored points get GIVEI 8 to 12 as the delay grows: 7.5 m gives 8 + 2 = 10.
        m.giveis[i] = unmonitored ? 15 : 8 + std::min(4, int(delay / 3.0));
    }
    return m;
}

MessageFields GeoBroadcast::SlowMessage(Seconds t, int type, int index, long long superframe) const {
    switch (type) {
    case 1:
        // A new mask goes out two minutes before the corrections refer to it.
        return PrnMask{MaskPrns(t + kMaskLead), Iodp(t + kMaskLead)};
    case 7:
        return Degradation(t);
    case 9:
        return Navigation(t);
    case 10:
        return DegradationParameters{100, 50, 10, 120, 40, 120, 200, 20, 120, 20, 50, 300, 10, 0, 0, 30};
    case 12:
        return NetworkTimeAt(t);
    case 17:
        return Almanacs(t);
    case 18:
        // Table indices 0..7 visit each of the four bands twice per superframe.
        return IgpMaskOf(index % int(Bands().size()));
    case 25:
        // A running index across superframes, so successive superframes move on through the mask.
        return LongTerm(t, superframe * kLongTermPerSuperframe + index);
    case 26:
        // Indices 0..37 send each of the nineteen blocks twice per superframe.
        return Ionosphere(t, index % int(IonoBlocks().size()));
    case 27: {
        ServiceMessage m;
        m.regionCount = 1;
        m.udreOutside = 5;
        m.regions[0] = {70, -20, 30, 40, 1};
        return m;
    }
    case 28:
        return Covariance(t, superframe * kCovariancePerSuperframe + index);
    default:
        // The test-mode GEO also sends the all-zero type 0 in every superframe.
        if (geo_ == kTestModeGeo && index == 0)
            return ZeroMessage{};
        return NullMessage{};
    }
}

MessageFields GeoBroadcast::MessageAt(Seconds t) const {
    const long long u = Shifted(t);
    // f is the second within the 12 s frame of this GEO's shifted schedule.
    const int f = int(FloorMod(u, kFrame));
    switch (f) {
    case 0:
    case 6:
        return FastCorrectionBlock(t, 0);
    case 1:
    case 7:
        return FastCorrectionBlock(t, 1);
    case 2:
        return Mixed(t);
    case 8:
        return FastCorrectionBlock(t, 2);
    case 4:
        return Integrity(t);
    default:
        break;
    }
    // Superframe second 123 is frame 10 with f = 3, the first slow second of the frame, so slot 10
    // × 5 + 0 = 50.
    const int slot = int(FloorMod(u, kSuperframe) / kFrame) * 5 + kSlowInFrame[f];
    const SlotMessage &message = SlowTable()[slot];
    return SlowMessage(t, message.type, message.index, FloorDiv(u, kSuperframe));
}

std::string GeoBroadcast::LineAt(Seconds t) const {
    return MessageLine(geo_, ToMessageTime(t), MessageAt(t));
}

std::string GeoBroadcast::HourText(Seconds hourStart) const {
    std::string text;
    // Reserves room for a full hour of lines in advance.
    text.reserve(3600 * 92);
    for (Seconds t = hourStart; t < hourStart + 3600; ++t)
        if (!IsLost(t)) {
            text += LineAt(t);
            text += "\r\n";
        }
    return text;
}

namespace {

// Spreads each kind of slow message evenly over the superframe, the most frequent first;
// a taken slot moves a message to the next free one. Null messages fill the rest.
const std::array<SlotMessage, kSlowSlots> &SlowTable() {
    static const auto table = [] {
        std::array<SlotMessage, kSlowSlots> slots{};
        std::array<bool, kSlowSlots> taken{};
        const struct {
            int type, count;
        } kinds[] = {
            {25, kLongTermPerSuperframe},
            {26, 2 * int(IonoBlocks().size())},
            {18, 2 * int(Bands().size())},
            {1, 5},
            {7, 5},
            {9, 5},
            {10, 5},
            {28, kCovariancePerSuperframe},
            {12, 1},
            {17, 1},
            {27, 1},
        };
        int phase = 0;
        for (const auto &kind : kinds) {
            for (int k = 0; k < kind.count; ++k) {
                // Copies are spaced by 125/count slots, 3 apart for the 40 long-term messages,
                // starting at an offset that grows by 7 per kind.
                int at = (phase + k * kSlowSlots / kind.count) % kSlowSlots;
                // Linear probing ends only while a free slot remains: the counts total 114 of 125.
                while (taken[at])
                    at = (at + 1) % kSlowSlots;
                taken[at] = true;
                slots[at] = {kind.type, k};
            }
            phase += 7;
        }
        int nulls = 0;
        for (int i = 0; i < kSlowSlots; ++i)
            if (!taken[i])
                slots[i] = {63, nulls++};
        return slots;
    }();
    return table;
}

} // namespace

} // namespace qv::broadcast
