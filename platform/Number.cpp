/*
 * Converts between doubles, integers and text. The formatter takes the shortest digits from
 * std::to_chars and lays them out itself. The parsers check the text by hand and leave rounding to
 * std::from_chars or strtod, with binary and octal rewritten as hexadecimal. toFixed prints the
 * exact decimal expansion and rounds on the digit string.
 */
#include "platform/Number.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace platform {

std::uint32_t toUint32(double value) noexcept {
    if (!std::isfinite(value)) return 0;
    double truncated = std::trunc(value);
    double modulo = std::fmod(truncated, 4294967296.0);
    // fmod keeps the sign, so negatives are shifted up: -1 gives 4294967295.
    if (modulo < 0) modulo += 4294967296.0;
    return static_cast<std::uint32_t>(modulo);
}

std::int32_t toInt32(double value) noexcept {
    // The unsigned result is taken modulo 2^32 into the signed range: 4294967295 becomes -1.
    return static_cast<std::int32_t>(toUint32(value));
}

std::string numberToString(double value) {
    if (std::isnan(value)) return "NaN";
    // This also catches -0, giving "0".
    if (value == 0) return "0";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";

    std::string sign = value < 0 ? "-" : "";
    // The shortest round-trip digits, as "d.ddde+XX".
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    // For 1234.5 the text is "1.2345e+03": digits "12345", exponent 3, so k = 5 and n = 4.
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c != '.') digits += c;
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    int k = static_cast<int>(digits.size());
    int n = exponent + 1; // value = 0.digits * 10^n

    std::string out;
    // An integer of up to 21 digits: 1500 has digits "15" and n = 4, giving "1500".
    if (k <= n && n <= 21) {
        out = digits + std::string(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out =
            digits.substr(0, static_cast<std::size_t>(n)) + "." + digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        // For 0.00123, digits "123" and n = -2 give "0.00123"; n > -6 keeps this form for values
        // from 1e-6.
        out = "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
    } else {
        // For 1e21, n = 22 gives "1e+21"; for 1.5e-7, n = -6 gives "1.5e-7".
        std::string mantissa = k == 1 ? digits : digits.substr(0, 1) + "." + digits.substr(1);
        out = mantissa + "e" + (n - 1 < 0 ? "-" : "+") + std::to_string(std::abs(n - 1));
    }
    return sign + out;
}

double roundHalfUp(double value) noexcept {
    if (!std::isfinite(value)) return value;
    double result = std::floor(value);
    // For -2.5 the floor is -3 and the gap is 0.5, so the result is -2. For -0.4 the floor is -1
    // and the result 0 becomes -0.
    if (value - result >= 0.5) result += 1.0;
    if (result == 0 && std::signbit(value)) return -0.0;
    return result;
}

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimStart(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Binary or octal digits rewritten as hexadecimal ones, so that one correctly rounding parser
// serves every radix.
std::string toHexDigits(std::string_view digits, int bitsPerDigit) {
    std::string bits;
    for (const char c : digits)
        for (int b = bitsPerDigit - 1; b >= 0; --b)
            bits.push_back(((c - '0') >> b & 1) ? '1' : '0');
    // Left-padding to whole nibbles aligns the groups from the right: octal "17" gives bits
    // "001111", then "00001111", then "0f".
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    std::string hex;
    for (size_t i = 0; i < bits.size(); i += 4) {
        const int nibble =
            (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
        hex.push_back("0123456789abcdef"[nibble]);
    }
    return hex;
}

double parseRadix(std::string_view digits, std::chars_format format) {
    double value = 0.0;
    // The hex format of from_chars takes no "0x", which is why the caller strips it first.
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range is always an overflow here (the digits are not all zero).
        return std::numeric_limits<double>::infinity();
    }
    return value;
}

} // namespace

double stringToNumber(std::string_view s) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    if (s.empty()) return 0.0;
    // Requiring more than two characters sends a bare "0x" to the decimal scan, where it is NaN. A
    // signed form such as "-0x1" takes that path too and is NaN.
    if (s.size() > 2 && s[0] == '0') {
        const char prefix = lowerCase(s[1]);
        const std::string_view digits = s.substr(2);
        auto all = [&](auto valid) {
            for (const char c : digits)
                if (!valid(c)) return false;
            return true;
        };
        if (prefix == 'x')
            return all([](char c) { return isDigit(c) || (lowerCase(c) >= 'a' && lowerCase(c) <= 'f'); })
                       ? parseRadix(digits, std::chars_format::hex)
                       : nan;
        if (prefix == 'o')
            return all([](char c) { return c >= '0' && c <= '7'; })
                       ? parseRadix(toHexDigits(digits, 3), std::chars_format::hex)
                       : nan;
        if (prefix == 'b')
            return all([](char c) { return c == '0' || c == '1'; })
                       ? parseRadix(toHexDigits(digits, 1), std::chars_format::hex)
                       : nan;
    }
    const bool negative = s[0] == '-';
    // The sign is stripped and applied at the end, because from_chars does not accept a leading
    // '+'.
    const std::string_view body = s[0] == '-' || s[0] == '+' ? s.substr(1) : s;
    if (body == "Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    size_t i = 0;
    size_t mantissaDigits = 0;
    while (i < body.size() && isDigit(body[i]))
        ++i, ++mantissaDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i]))
            ++i, ++mantissaDigits;
    }
    // ".5" and "5." pass, a lone "." does not.
    if (mantissaDigits == 0) return nan;
    if (i < body.size() && lowerCase(body[i]) == 'e') {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        const size_t exponentStart = i;
        while (i < body.size() && isDigit(body[i]))
            ++i;
        // An exponent mark needs digits: "1e" is NaN.
        if (i == exponentStart) return nan;
    }
    // Trailing text such as "12px" makes the whole string NaN.
    if (i != body.size()) return nan;

    double value = 0.0;
    const auto result =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // The parser leaves the value alone on overflow and underflow; the C library rounds both.
        const std::string text(body);
        value = std::strtod(text.c_str(), nullptr);
    }
    return negative ? -value : value;
}

double parseFloat(std::string_view text) noexcept {
    text = trimStart(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only the prefix has to match, so "Infinityx" is Infinity.
    if (text.substr(i).starts_with("Infinity"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    std::size_t start = i;
    std::size_t digitCount = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digitCount;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digitCount;
    }
    if (digitCount == 0) return std::numeric_limits<double>::quiet_NaN();
    // An exponent only counts when at least one digit follows it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    std::string literal(text.substr(start, i - start));
    // Only the accepted prefix, without its sign, reaches strtod: "  -3.5e2abc" gives "3.5e2",
    // then -350.
    double value = std::strtod(literal.c_str(), nullptr);
    return negative ? -value : value;
}

double parseInt(std::string_view text, int radix) noexcept {
    text = trimStart(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Radix 0 means 10 but, like 16, also takes a "0x" prefix.
    bool stripPrefix = radix == 0 || radix == 16;
    if (radix == 0) radix = 10;
    if (radix < 2 || radix > 36) return std::numeric_limits<double>::quiet_NaN();
    if (stripPrefix && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        radix = 16;
    }
    double value = 0;
    std::size_t count = 0;
    for (char c : text) {
        int digit = isDigit(c)               ? c - '0'
                    : (c >= 'a' && c <= 'z') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'Z') ? c - 'A' + 10
                                             : 99;
        // The value 99 exceeds every radix, so any other character ends the run: "12px" gives 12.
        if (digit >= radix) break;
        value = value * radix + digit;
        ++count;
    }
    if (count == 0) return std::numeric_limits<double>::quiet_NaN();
    return negative ? -value : value;
}

std::string toFixed(double value, int digits) {
    if (digits < 0 || digits > 100)
        throw RangeError("toFixed: digits must be between 0 and 100, not " + std::to_string(digits));
    if (std::isnan(value)) return "NaN";
    // NaN is caught above; infinities and values of 1e21 or more take this branch.
    if (std::fabs(value) >= 1e21) return numberToString(value);
    std::string sign = value < 0 ? "-" : "";
    // A double's decimal expansion is finite: print it exactly, then round half away from zero.
    std::vector<char> exact(1200);
    int length = std::snprintf(exact.data(), exact.size(), "%.1080f", std::fabs(value));
    std::string text(exact.data(), static_cast<std::size_t>(length));
    std::size_t point = text.find('.');
    std::string integer = text.substr(0, point);
    std::string fraction = text.substr(point + 1);
    std::string kept = integer + fraction.substr(0, static_cast<std::size_t>(digits));
    // The digit after those kept decides. 1.005 is stored slightly below itself, so with 2 digits
    // the next digit is 4 and the result is "1.00".
    if (fraction[static_cast<std::size_t>(digits)] >= '5') {
        int i = static_cast<int>(kept.size()) - 1;
        for (; i >= 0 && kept[static_cast<std::size_t>(i)] == '9'; --i)
            kept[static_cast<std::size_t>(i)] = '0';
        if (i < 0)
            kept = '1' + kept;
        else
            ++kept[static_cast<std::size_t>(i)];
    }
    std::size_t integerDigits = kept.size() - static_cast<std::size_t>(digits);
    // A negative value that rounds to zero keeps its sign, as in "-0.00".
    std::string out = sign;
    out.append(kept, 0, integerDigits);
    if (digits > 0) {
        out.push_back('.');
        out.append(kept, integerDigits);
    }
    return out;
}

} // namespace platform
