#pragma once
// Integer conversion with the rules users of the original program know: leading blanks,
// an optional sign, decimal digits or a hexadecimal number introduced by "$", "x", "X",
// "0x" or "0X"; the value must fit 32 bits; empty text, trailing blanks and any other
// character are refused.
#include <QString>
#include <optional>
#include <stdexcept>

namespace qv {

struct ConvertError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::optional<int> TryStrToInt(const QString &text);
// Throws ConvertError ("'<text>' is not a valid integer value") when refused.
int StrToInt(const QString &text);
// Decimal text as written back: an optional "-", digits without leading zeros.
inline QString IntToStr(int v) { return QString::number(v); }

} // namespace qv
