#pragma once
// Reads message bits out of a message's hex text, independently of the encoder, and
// computes the parity bit by bit as it is defined.
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::sbas::testing {

class BitReader {
  public:
    explicit BitReader(std::string_view hex) {
        for (char c : hex) {
            const int v = c <= '9' ? c - '0' : c - 'A' + 10;
            for (int i = 3; i >= 0; --i)
                bits_.push_back(((v >> i) & 1) ? '1' : '0');
        }
    }
    // Bits first .. first + width - 1, 1-based, most significant first.
    long long U(int first, int width) const {
        long long v = 0;
        for (int i = 0; i < width; ++i)
            v = v * 2 + (bits_.at(std::size_t(first - 1 + i)) - '0');
        return v;
    }
    long long S(int first, int width) const {
        const long long u = U(first, width);
        return u >= (1LL << (width - 1)) ? u - (1LL << width) : u;
    }
    int Size() const { return int(bits_.size()); }

  private:
    std::string bits_;
};

// Bit by bit, as the parity is defined: the remainder of the 226 leading bits divided by
// the CRC-24Q polynomial.
inline std::uint32_t ReferenceParity(const BitReader &r) {
    std::uint32_t crc = 0;
    for (int b = 1; b <= 226; ++b) {
        crc = (crc << 1) | std::uint32_t(r.U(b, 1));
        if (crc & 0x1000000)
            crc ^= 0x1864CFB;
    }
    for (int i = 0; i < 24; ++i) {
        crc <<= 1;
        if (crc & 0x1000000)
            crc ^= 0x1864CFB;
    }
    return crc & 0xFFFFFF;
}

} // namespace qv::sbas::testing
