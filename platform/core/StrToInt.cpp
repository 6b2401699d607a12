/*
 * Parses a 32-bit integer from text in one forward pass. The pass reads leading blanks, then a
 * sign, then an optional hexadecimal prefix, then digits. Anything else is refused, and StrToInt
 * turns a refusal into a ConvertError.
 */
#include "platform/core/StrToInt.h"

#include <cstdint>

namespace qv {

std::optional<int> TryStrToInt(const QString &text)
{
    const int n = int(text.size());
    int i = 0;
    while (i < n && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == u'$') {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with nothing after it, such as "-" or "0x", is refused here, and so is
    // empty or all-blank text.
    if (i >= n)
        return std::nullopt;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return std::nullopt;
        // The bound checked after each step holds value below 2^36 (0xFFFFFFFF * 16 + 15), so the
        // 64-bit value never overflows on the next step.
        value = value * base + d;
        // Hexadecimal text may name the full 32-bit pattern ($FFFFFFFF is -1).
        if (value > (base == 16 ? std::int64_t(0xFFFFFFFF) : std::int64_t(0x80000000)))
            return std::nullopt;
    }
    if (base == 16) {
        // The bits are read as a signed 32-bit number before the sign is applied. "$FFFFFFFF"
        // gives v = -1, and "-$FFFFFFFF" gives 1. "-$80000000" comes back through the uint32 cast
        // as INT32_MIN.
        const std::int64_t v = std::int32_t(std::uint32_t(value));
        return std::int32_t(std::uint32_t(negative ? -v : v));
    }
    // The loop lets value reach 2147483648 only so that "-2147483648" gives INT32_MIN; without a
    // sign, that value is refused below.
    if (negative)
        return int(-value);
    if (value > INT32_MAX)
        return std::nullopt;
    return int(value);
}

int StrToInt(const QString &text)
{
    if (auto v = TryStrToInt(text))
        return *v;
    throw ConvertError("'" + text.toStdString() + "' is not a valid integer value");
}

} // namespace qv
