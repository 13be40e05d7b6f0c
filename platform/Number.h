#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The ECMAScript number rules that the framework and the game rely on: integer conversions,
// the text form of numbers, rounding, parsing and fixed-point formatting.
namespace platform {

// ToInt32 / ToUint32: truncation towards zero, then modulo 2^32; NaN and infinities give 0.
std::int32_t toInt32(double value) noexcept;
std::uint32_t toUint32(double value) noexcept;

// The shortest text that reads back as the same double: integers without ".0", exponents from
// 1e21 and below 1e-6 ("1e+21", "1e-7"), "NaN", "Infinity", "-Infinity", and "0" for -0.
std::string numberToString(double value);

// Math.round: halves go up (-2.5 gives -2), -0.4 gives -0.
double roundHalfUp(double value) noexcept;

// StringToNumber: the whole text, less surrounding white space, as a decimal literal (sign,
// fraction, exponent), "Infinity", or an unsigned 0x, 0o or 0b literal; the empty text is 0 and
// anything else NaN.
double stringToNumber(std::string_view text);

// parseFloat: leading white space, then the longest prefix that is a decimal literal
// (sign, digits, fraction, exponent, or "Infinity"); NaN when there is none.
double parseFloat(std::string_view text) noexcept;

// parseInt: leading white space, a sign, "0x" for radix 16 (or radix 0), then the longest run of
// digits of the radix; NaN when there is none or the radix is outside 2..36.
double parseInt(std::string_view text, int radix = 0) noexcept;

// Number.prototype.toFixed: exactly `digits` decimals (0..100), ties rounded away from zero;
// values of 1e21 and above fall back to numberToString.
std::string toFixed(double value, int digits);

} // namespace platform
