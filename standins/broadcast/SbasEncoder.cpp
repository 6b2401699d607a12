/*
 * Turns each variant of MessageFields into the 250 bits of an SBAS message, and then into a
 * message-file line. EncodeMessage puts the preamble in byte 0 and writes the 6-bit type that
 * TypeOf gives. It then lets an Encoder overload write the variant's fields through one
 * FieldWriter cursor, which must stop exactly at bit 227, and appends the CRC-24Q of bits 1-226.
 * MessageLine takes the preamble from the time stamp through PreambleAt, so one MessageTime sets
 * both the line's time columns and the bits it carries. Range failures throw std::invalid_argument
 * before any line is built.
 */
#include "standins/broadcast/SbasEncoder.h"

#include <cstdio>
#include <stdexcept>

namespace qv::sbas {

namespace {

// Generator with its x^24 term: xoring it after a shift also clears the bit that left the 24-bit
// register.
constexpr std::uint32_t kCrcPolynomial = 0x1864CFB;
// Bits are counted from 1. Data follows the 8 preamble and 6 type bits, and parity follows the 212
// data bits (15 + 212 = 227).
constexpr int kDataFirstBit = 15;
constexpr int kParityFirstBit = 227;

// Writes fields one after the other from bit 15 on; every value is range-checked first.
// Names are built only when a check fails, so encoding stays cheap.
class FieldWriter {
  public:
    // The writer holds a reference to the caller's bits, which must outlive it and start all zero,
    // because Put only ever sets 1 bits.
    FieldWriter(MessageBits &bits, int type) : bits_(bits), type_(type) {}

    // The range is 0..2^width-1. For width 2, values 0..3 pass and 4 throws.
    void Unsigned(int width, long long value, const char *field, int index = -1) {
        Check(value, 0, (1LL << width) - 1, field, index);
        Put(width, static_cast<std::uint64_t>(value));
    }

    // Two's complement in width bits. For width 12 the range is -2048..2047, and -1 is masked to
    // 0xFFF, so its sign bit lands on the field's first bit.
    void Signed(int width, long long value, const char *field, int index = -1) {
        const long long half = 1LL << (width - 1);
        Check(value, -half, half - 1, field, index);
        Put(width, static_cast<std::uint64_t>(value) & ((1ULL << width) - 1));
    }

    // An unsigned field whose valid values are fewer than its width holds.
    void Ranged(int width, long long value, long long lo, long long hi, const char *field, int index = -1) {
        // For example, a 6-bit PRN mask number accepts only 0..51, although 63 would fit.
        Check(value, lo, hi, field, index);
        Put(width, static_cast<std::uint64_t>(value));
    }

    // Only advances the cursor; the zero-initialised buffer already holds 0 there.
    void Spare(int width) { Put(width, 0); }

    // Sets single bits at absolute positions (masks), keeping the cursor.
    void SetBit(int bit) { bits_[(bit - 1) / 8] |= std::uint8_t(0x80 >> ((bit - 1) % 8)); }

    // Names the half message and the satellite that the following fields belong to.
    void SetScope(const char *half, const char *satellite = nullptr) {
        // The scope stays until it is changed again, so code that sets it must reset it, or later
        // errors would carry a stale part name.
        half_ = half;
        satellite_ = satellite;
    }

    // Moves the cursor without writing. WriteMask uses it to pass bits set by SetBit, and
    // EncodeMessage uses it to reach the type and parity fields.
    void SkipTo(int bit) { next_ = bit; }
    int Next() const { return next_; }

    // Encoders also call this for rules no single range expresses, such as fields that must stay
    // zero in one velocity code.
    [[noreturn]] void Fail(const char *field, int index, const std::string &what) const {
        throw std::invalid_argument(Name(field, index) + ' ' + what);
    }

    void Check(long long value, long long lo, long long hi, const char *field, int index) const {
        if (value < lo || value > hi)
            Fail(field, index,
                 "= " + std::to_string(value) + " is outside " + std::to_string(lo) + ".." +
                     std::to_string(hi));
    }

  private:
    // Builds names such as "SBAS type 25 first half satellite a dx". The index is shown from 1, so
    // index 0 of "fast correction" reads "fast correction 1".
    std::string Name(const char *field, int index) const {
        std::string name = "SBAS type " + std::to_string(type_) + ' ';
        for (const char *scope : {half_, satellite_})
            if (scope)
                name += std::string(scope) + ' ';
        name += field;
        if (index >= 0)
            name += ' ' + std::to_string(index + 1);
        return name;
    }

    // A field wider than 64 bits (spare bits) holds its value in the low bits.
    void Put(int width, std::uint64_t value) {
        // Writes the most significant of the width bits first. Positions 64 and above are skipped
        // because the value has none, which keeps the shift defined for widths such as 212.
        for (int i = width - 1; i >= 0; --i, ++next_)
            if (i < 64 && ((value >> i) & 1U))
                SetBit(next_);
    }

    MessageBits &bits_;
    int type_;
    // Starts at the first data bit. EncodeMessage moves it back to 9 once, to write the type
    // field.
    int next_ = kDataFirstBit;
    const char *half_ = nullptr;
    const char *satellite_ = nullptr;
};

// Writes 4 + 13 * 12 + 13 * 4 = 212 bits: the whole data field of types 2 to 5 and of the type 0
// test form.
void WriteFastCorrectionBlock(FieldWriter &w, const FastCorrections &f) {
    w.Unsigned(2, f.iodf, "IODF");
    w.Unsigned(2, f.iodp, "IODP");
    for (int i = 0; i < 13; ++i)
        w.Signed(12, f.corrections[i], "fast correction", i);
    for (int i = 0; i < 13; ++i)
        w.Unsigned(4, f.udreis[i], "UDREI", i);
}

// Writes 6 + 8 + 3 * width + clockWidth bits: 51 for (9, 10) and 58 for (11, 11).
void WriteLongTermSatellite(FieldWriter &w, const LongTermSatellite &s, int width, int clockWidth) {
    w.Ranged(6, s.prnMaskNumber, 0, 51, "PRN mask number");
    w.Unsigned(8, s.iode, "IODE");
    w.Signed(width, s.dx, "dx");
    w.Signed(width, s.dy, "dy");
    w.Signed(width, s.dz, "dz");
    w.Signed(clockWidth, s.daf0, "daf0");
}

// Satellite b counts as empty only when every one of its fields is 0.
bool IsZero(const LongTermSatellite &s) {
    return s.prnMaskNumber == 0 && s.iode == 0 && s.dx == 0 && s.dy == 0 && s.dz == 0 && s.daf0 == 0;
}

// Either branch fills 106 bits. Code 0 gives 1 + 2 * 51 + 2 + 1, and code 1 gives 1 + 58 + 4 * 8 +
// 13 + 2. The scope is cleared at the end so that fields after the half are named without it.
void WriteLongTermHalf(FieldWriter &w, const LongTermHalf &h, const char *half) {
    w.SetScope(half);
    w.Unsigned(1, h.velocityCode, "velocity code");
    if (h.velocityCode == 0) {
        if (h.dxRate || h.dyRate || h.dzRate || h.daf1 || h.t0)
            w.Fail("rates and t0", -1, "must be 0 with velocity code 0");
        w.SetScope(half, "satellite a");
        WriteLongTermSatellite(w, h.a, 9, 10);
        w.SetScope(half, "satellite b");
        WriteLongTermSatellite(w, h.b, 9, 10);
        w.SetScope(half);
        w.Unsigned(2, h.iodp, "IODP");
        w.Spare(1);
    } else {
        if (!IsZero(h.b))
            w.Fail("satellite b", -1, "must be empty with velocity code 1");
        w.SetScope(half, "satellite a");
        WriteLongTermSatellite(w, h.a, 11, 11);
        w.SetScope(half);
        w.Signed(8, h.dxRate, "dx rate");
        w.Signed(8, h.dyRate, "dy rate");
        w.Signed(8, h.dzRate, "dz rate");
        w.Signed(8, h.daf1, "daf1");
        w.Unsigned(13, h.t0, "t0");
        w.Unsigned(2, h.iodp, "IODP");
    }
    w.SetScope(nullptr);
}

// A mask of set numbers 1..size, one bit each, starting at the cursor.
void WriteMask(FieldWriter &w, const std::vector<int> &numbers, int size, const char *field) {
    // Bits are set relative to the cursor without moving it, and SkipTo then passes the whole
    // mask, so an empty list leaves size zero bits. In a PRN mask starting at bit 15, PRN 1 sets
    // bit 15, PRN 210 sets bit 224, and IODP follows at 225.
    const int first = w.Next();
    std::vector<bool> seen(size + 1, false);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        // The range check runs before seen is indexed, so a number outside 1..size throws instead
        // of reaching past the vector.
        w.Check(n, 1, size, field, int(i));
        if (seen[n])
            w.Fail(field, int(i), "= " + std::to_string(n) + " is set twice");
        seen[n] = true;
        w.SetBit(first + n - 1);
    }
    w.SkipTo(first + size);
}

// One overload for each variant alternative. Each must write exactly 212 data bits, which
// EncodeMessage checks afterwards.
struct Encoder {
    FieldWriter &w;

    void operator()(const PrnMask &m) {
        WriteMask(w, m.prns, 210, "mask PRN");
        w.Unsigned(2, m.iodp, "IODP");
    }
    void operator()(const FastCorrections &f) {
        // TypeOf passes f.type through unchecked. A type above 63 or below 0 already fails the
        // 6-bit type field, and 1 or 6..63 fails here.
        w.Check(f.type, 2, 5, "message type", -1);
        WriteFastCorrectionBlock(w, f);
    }
    void operator()(const IntegrityInformation &f) {
        for (int i = 0; i < 4; ++i)
            w.Unsigned(2, f.iodfs[i], "IODF of block", i);
        for (int i = 0; i < 51; ++i)
            w.Unsigned(4, f.udreis[i], "UDREI", i);
    }
    // Writes 4 + 2 + 2 + 51 * 4 = 212 bits.
    void operator()(const DegradationFactors &f) {
        w.Unsigned(4, f.systemLatency, "system latency");
        w.Unsigned(2, f.iodp, "IODP");
        w.Spare(2);
        for (int i = 0; i < 51; ++i)
            w.Unsigned(4, f.indicators[i], "degradation factor indicator", i);
    }
    // The widths add up to 212 with no spare bits.
    void operator()(const GeoNavigation &f) {
        w.Unsigned(8, f.iodn, "IODN");
        w.Unsigned(13, f.t0, "t0");
        w.Unsigned(4, f.ura, "URA");
        w.Signed(30, f.x, "X");
        w.Signed(30, f.y, "Y");
        w.Signed(25, f.z, "Z");
        w.Signed(17, f.xRate, "X rate");
        w.Signed(17, f.yRate, "Y rate");
        w.Signed(18, f.zRate, "Z rate");
        w.Signed(10, f.xAcc, "X acceleration");
        w.Signed(10, f.yAcc, "Y acceleration");
        w.Signed(10, f.zAcc, "Z acceleration");
        w.Signed(12, f.agf0, "aGf0");
        w.Signed(8, f.agf1, "aGf1");
    }
    // The sixteen fields take 131 bits, and 81 spare bits complete the 212.
    void operator()(const DegradationParameters &f) {
        w.Unsigned(10, f.brrc, "Brrc");
        w.Unsigned(10, f.cltcLsb, "Cltc_lsb");
        w.Unsigned(10, f.cltcV1, "Cltc_v1");
        w.Unsigned(9, f.iltcV1, "Iltc_v1");
        w.Unsigned(10, f.cltcV0, "Cltc_v0");
        w.Unsigned(9, f.iltcV0, "Iltc_v0");
        w.Unsigned(10, f.cgeoLsb, "Cgeo_lsb");
        w.Unsigned(10, f.cgeoV, "Cgeo_v");
        w.Unsigned(9, f.igeo, "Igeo");
        w.Unsigned(6, f.cer, "Cer");
        w.Unsigned(10, f.cionoStep, "Ciono_step");
        w.Unsigned(9, f.iiono, "Iiono");
        w.Unsigned(10, f.cionoRamp, "Ciono_ramp");
        w.Unsigned(1, f.rssUdre, "RSS_UDRE");
        w.Unsigned(1, f.rssIono, "RSS_iono");
        w.Unsigned(7, f.ccovariance, "Ccovariance");
        w.Spare(81);
    }
    // The fields take 138 bits, and 74 spare bits complete the 212.
    void operator()(const NetworkTime &f) {
        w.Signed(24, f.a1, "A1");
        w.Signed(32, f.a0, "A0");
        w.Unsigned(8, f.t0t, "t0t");
        w.Unsigned(8, f.wnt, "WNt");
        w.Signed(8, f.deltaTls, "delta tLS");
        w.Unsigned(8, f.wnlsf, "WNLSF");
        w.Unsigned(8, f.dn, "DN");
        w.Signed(8, f.deltaTlsf, "delta tLSF");
        w.Unsigned(3, f.utcStandard, "UTC standard identifier");
        w.Ranged(20, f.gpsTimeOfWeek, 0, 604799, "GPS time of week");
        w.Unsigned(10, f.gpsWeek, "GPS week");
        w.Unsigned(1, f.glonassIndicator, "GLONASS indicator");
        w.Spare(74);
    }
    void operator()(const GeoAlmanacs &f) {
        // Each almanac takes 67 bits, so three take 201, and t0 adds the last 11.
        for (int i = 0; i < 3; ++i) {
            const GeoAlmanac &a = f.almanacs[i];
            w.Unsigned(2, a.dataId, "almanac data ID", i);
            w.Unsigned(8, a.prn, "almanac PRN", i);
            w.Unsigned(8, a.health, "almanac health", i);
            w.Signed(15, a.x, "almanac X", i);
            w.Signed(15, a.y, "almanac Y", i);
            w.Signed(9, a.z, "almanac Z", i);
            w.Signed(3, a.xRate, "almanac X rate", i);
            w.Signed(3, a.yRate, "almanac Y rate", i);
            w.Signed(4, a.zRate, "almanac Z rate", i);
        }
        w.Unsigned(11, f.t0, "t0");
    }
    // Writes 4 + 4 + 2 + 201 + 1 = 212 bits.
    void operator()(const IgpMask &f) {
        w.Unsigned(4, f.bandCount, "number of bands");
        w.Unsigned(4, f.band, "band number");
        w.Unsigned(2, f.iodi, "IODI");
        WriteMask(w, f.igps, 201, "mask IGP");
        w.Spare(1);
    }
    // Writes 8 + 15 * 13 + 2 + 7 = 212 bits.
    void operator()(const IonosphericDelays &f) {
        w.Unsigned(4, f.band, "band number");
        w.Unsigned(4, f.block, "block ID");
        for (int i = 0; i < 15; ++i) {
            w.Unsigned(9, f.delays[i], "IGP vertical delay", i);
            w.Unsigned(4, f.giveis[i], "GIVEI", i);
        }
        w.Unsigned(2, f.iodi, "IODI");
        w.Spare(7);
    }
    void operator()(const ServiceMessage &f) {
        w.Unsigned(3, f.iods, "IODS");
        w.Unsigned(3, f.messageCount, "number of service messages");
        w.Unsigned(3, f.messageNumber, "service message number");
        w.Unsigned(3, f.regionCount, "number of regions");
        w.Unsigned(2, f.priority, "priority code");
        w.Unsigned(4, f.udreInside, "delta-UDRE indicator inside");
        w.Unsigned(4, f.udreOutside, "delta-UDRE indicator outside");
        for (int i = 0; i < 5; ++i) {
            const ServiceRegion &r = f.regions[i];
            w.Signed(8, r.latitude1, "region latitude 1", i);
            w.Signed(9, r.longitude1, "region longitude 1", i);
            w.Signed(8, r.latitude2, "region latitude 2", i);
            w.Signed(9, r.longitude2, "region longitude 2", i);
            w.Unsigned(1, r.shape, "region shape", i);
        }
        w.Spare(15);
    }
    void operator()(const ClockEphemerisCovariance &f) {
        w.Unsigned(2, f.iodp, "IODP");
        for (int i = 0; i < 2; ++i) {
            const CovarianceSet &s = f.sets[i];
            w.Ranged(6, s.prnMaskNumber, 0, 51, "covariance PRN mask number", i);
            w.Unsigned(3, s.scaleExponent, "scale exponent", i);
            w.Unsigned(9, s.e11, "E11", i);
            w.Unsigned(9, s.e22, "E22", i);
            w.Unsigned(9, s.e33, "E33", i);
            w.Unsigned(9, s.e44, "E44", i);
            w.Signed(10, s.e12, "E12", i);
            w.Signed(10, s.e13, "E13", i);
            w.Signed(10, s.e14, "E14", i);
            w.Signed(10, s.e23, "E23", i);
            w.Signed(10, s.e24, "E24", i);
            w.Signed(10, s.e34, "E34", i);
        }
    }
    // The fast part takes 72 + 24 + 2 + 2 + 2 + 4 = 106 bits, and the long-term half takes the
    // other 106.
    void operator()(const MixedCorrections &f) {
        for (int i = 0; i < 6; ++i)
            w.Signed(12, f.corrections[i], "fast correction", i);
        for (int i = 0; i < 6; ++i)
            w.Unsigned(4, f.udreis[i], "UDREI", i);
        w.Unsigned(2, f.iodp, "IODP");
        w.Unsigned(2, f.blockId, "block ID");
        w.Unsigned(2, f.iodf, "IODF");
        w.Spare(4);
        WriteLongTermHalf(w, f.longTerm, "long-term half");
    }
    void operator()(const LongTermCorrections &f) {
        WriteLongTermHalf(w, f.first, "first half");
        WriteLongTermHalf(w, f.second, "second half");
    }
    void operator()(const ZeroMessage &) { w.Spare(212); }
    void operator()(const TestMessage &f) {
        // Only the content's type is checked, not written, since the message carries type 0 in
        // bits 9-14.
        w.Check(f.content.type, 2, 2, "test content type", -1);
        WriteFastCorrectionBlock(w, f.content);
    }
    void operator()(const PatternMessage &f) {
        w.Unsigned(2, f.iodf, "IODF");
        w.Unsigned(2, f.iodp, "IODP");
        // Each 2-bit value 2 is binary 10, so 104 of them give the alternating pattern in bits
        // 19-226.
        for (int i = 0; i < 104; ++i)
            w.Unsigned(2, 2, "pattern");
    }
    void operator()(const NullMessage &) { w.Spare(212); }
};

// The three type 0 forms are told apart only by the variant alternative; the number alone cannot
// recover which one was encoded.
struct TypeOf {
    int operator()(const PrnMask &) const { return 1; }
    int operator()(const FastCorrections &f) const { return f.type; }
    int operator()(const IntegrityInformation &) const { return 6; }
    int operator()(const DegradationFactors &) const { return 7; }
    int operator()(const GeoNavigation &) const { return 9; }
    int operator()(const DegradationParameters &) const { return 10; }
    int operator()(const NetworkTime &) const { return 12; }
    int operator()(const GeoAlmanacs &) const { return 17; }
    int operator()(const IgpMask &) const { return 18; }
    int operator()(const IonosphericDelays &) const { return 26; }
    int operator()(const ServiceMessage &) const { return 27; }
    int operator()(const ClockEphemerisCovariance &) const { return 28; }
    int operator()(const MixedCorrections &) const { return 24; }
    int operator()(const LongTermCorrections &) const { return 25; }
    int operator()(const ZeroMessage &) const { return 0; }
    int operator()(const TestMessage &) const { return 0; }
    int operator()(const PatternMessage &) const { return 0; }
    int operator()(const NullMessage &) const { return 63; }
};

// Entry b is the register after byte b is shifted through eight steps from an empty register.
// Crc24Q folds in a whole byte with one lookup of (top register byte xor data byte).
struct CrcTable {
    std::array<std::uint32_t, 256> entries{};
    CrcTable() {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t crc = b << 16;
            for (int i = 0; i < 8; ++i) {
                crc <<= 1;
                if (crc & 0x1000000)
                    crc ^= kCrcPolynomial;
            }
            entries[b] = crc & 0xFFFFFF;
        }
    }
};

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

void CheckRange(const char *field, int value, int lo, int hi) {
    if (value < lo || value > hi)
        throw std::invalid_argument(std::string(field) + " = " + std::to_string(value) + " is outside " +
                                    std::to_string(lo) + ".." + std::to_string(hi));
}

} // namespace

int MessageTypeOf(const MessageFields &fields) {
    return std::visit(TypeOf{}, fields);
}

std::uint32_t Crc24Q(const std::uint8_t *data, std::size_t bitCount) {
    static const CrcTable table;
    std::uint32_t crc = 0;
    // For the 226 message bits, the table handles 28 whole bytes, and the loop below takes the
    // last 2 bits from the top of byte 28.
    const std::size_t bytes = bitCount / 8;
    for (std::size_t i = 0; i < bytes; ++i)
        crc = ((crc << 8) ^ table.entries[((crc >> 16) ^ data[i]) & 0xFF]) & 0xFFFFFF;
    for (std::size_t i = bytes * 8; i < bitCount; ++i) {
        const std::uint32_t bit = (data[i / 8] >> (7 - i % 8)) & 1U;
        // The feedback is the register's top bit xor the data bit. The mask then drops everything
        // above 24 bits.
        crc = (crc << 1) ^ (((crc >> 23) ^ bit) ? kCrcPolynomial : 0);
        crc &= 0xFFFFFF;
    }
    return crc;
}

MessageBits EncodeMessage(const MessageFields &fields, std::uint8_t preamble) {
    // Zero-initialised, because FieldWriter only sets bits and the six bits after parity must stay
    // 0.
    MessageBits bits{};
    bits[0] = preamble;
    const int type = MessageTypeOf(fields);
    FieldWriter w(bits, type);
    // Bits 1-8 are byte 0, so the cursor goes back to 9 for the 6-bit type and stands at 15 after
    // it.
    w.SkipTo(9);
    w.Unsigned(6, type, "message type");
    std::visit(Encoder{w}, fields);
    // Catches an Encoder overload whose widths do not add up to 212 before the CRC and parity
    // positions are used.
    if (w.Next() != kParityFirstBit)
        throw std::logic_error("SBAS type " + std::to_string(type) + " layout does not fill 212 data bits");
    // Covers the preamble, type and data, bits 1-226. The parity bits are still 0 and lie outside
    // this range.
    const std::uint32_t crc = Crc24Q(bits.data(), kParityFirstBit - 1);
    w.SkipTo(kParityFirstBit);
    // Ends at bit 250, leaving bits 251-256 zero.
    w.Unsigned(24, crc, "parity");
    return bits;
}

std::string BitsToHex(const MessageBits &bits) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // 32 bytes give exactly 64 digits, two per byte, high nibble first.
    std::string hex(64, '0');
    for (std::size_t i = 0; i < bits.size(); ++i) {
        hex[2 * i] = digits[bits[i] >> 4];
        hex[2 * i + 1] = digits[bits[i] & 0xF];
    }
    return hex;
}

std::string MessageHex(const MessageFields &fields, std::uint8_t preamble) {
    return BitsToHex(EncodeMessage(fields, preamble));
}

void CheckMessageTime(const MessageTime &t) {
    CheckRange("time stamp year", t.year, 2000, 2099);
    CheckRange("time stamp month", t.month, 1, 12);
    // Month is checked before day, so DaysInMonth, which indexes its table by month - 1, only sees
    // 1..12. Day 30 of February in a leap year fails with range 1..29.
    CheckRange("time stamp day", t.day, 1, DaysInMonth(t.year, t.month));
    CheckRange("time stamp hour", t.hour, 0, 23);
    CheckRange("time stamp minute", t.minute, 0, 59);
    CheckRange("time stamp second", t.second, 0, 59);
}

int GpsUtcSeconds(const MessageTime &t) {
    // Leap seconds inserted at the end of the day before each of these dates.
    struct Step {
        int year, month, offset;
    };
    // Steps are listed newest first, and the first one the time has reached, by year and month,
    // gives the offset. A time before all of them gets 13.
    static constexpr Step steps[] = {
        {2017, 1, 18}, {2015, 7, 17}, {2012, 7, 16}, {2009, 1, 15}, {2006, 1, 14}};
    for (const Step &s : steps)
        if (t.year > s.year || (t.year == s.year && t.month >= s.month))
            return s.offset;
    return 13;
}

std::uint8_t PreambleAt(const MessageTime &t) {
    // A day holds a whole number of 3-second preamble cycles, so the second of the GPS
    // day is enough.
    const int second = t.hour * 3600 + t.minute * 60 + t.second + GpsUtcSeconds(t);
    return kPreambles[second % 3];
}

std::string FormatMessageLine(int geoPrn, const MessageTime &t, int type, std::string_view hex) {
    CheckRange("GEO PRN", geoPrn, 100, 999);
    CheckRange("message type", type, 0, 63);
    CheckMessageTime(t);
    // At most 25 characters once the checks pass: 4 for the PRN and its space, 18 for six
    // two-digit fields, and up to 3 for the type. So 32 leaves room for the terminator and
    // snprintf does not truncate.
    char head[32];
    const int n = std::snprintf(head, sizeof head, "%03d %02d %02d %02d %02d %02d %02d %d ", geoPrn,
                                t.year % 100, t.month, t.day, t.hour, t.minute, t.second, type);
    std::string line(head, std::size_t(n));
    line.append(hex);
    return line;
}

std::string MessageLine(int geoPrn, const MessageTime &t, const MessageFields &fields) {
    // Checked before PreambleAt reads the time, so an invalid stamp throws with the field's name
    // instead of producing a preamble.
    CheckMessageTime(t);
    return FormatMessageLine(geoPrn, t, MessageTypeOf(fields), MessageHex(fields, PreambleAt(t)));
}

} // namespace qv::sbas
