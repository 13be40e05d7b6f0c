#include "platform/Url.h"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

// The longest host name, and the longest label in one, that the name system holds.
constexpr std::size_t kMaxNameLength = 253;
constexpr std::size_t kMaxLabelLength = 63;

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isSchemeCharacter(char c) {
    return isLetter(c) || isDigit(c) || c == '+' || c == '-' || c == '.';
}

std::string schemeOf(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > Url::kMaxSchemeLength || !isLetter(text[0]) ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeCharacter)) {
        return "";
    }
    std::string scheme = text.substr(0, colon);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A port after its ':': none, or digits up to 65535.
bool validPort(std::string_view port) {
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), isDigit)) return false;
    unsigned value = 0;
    for (char c : port)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value <= 65535;
}

// A dotted IPv4 address: four decimal numbers up to 255, without leading zeros.
bool validIpv4(std::string_view address) {
    int numbers = 0;
    for (;;) {
        const std::size_t dot = address.find('.');
        const std::string_view number = address.substr(0, dot);
        if (number.empty() || number.size() > 3 || !std::all_of(number.begin(), number.end(), isDigit) ||
            (number.size() > 1 && number.front() == '0') || (number.size() == 3 && number > "255"))
            return false;
        ++numbers;
        if (dot == std::string_view::npos) return numbers == 4;
        address.remove_prefix(dot + 1);
    }
}

// How many of an IPv6 address's eight 16-bit groups a run of groups separated by single colons
// holds ("" holds none), or -1 when it is no such run. A group is one to four hexadecimal digits;
// the last of the address may be an IPv4 address, which stands for two.
int groupsIn(std::string_view run, bool endsTheAddress) {
    if (run.empty()) return 0;
    int groups = 0;
    for (;;) {
        const std::size_t colon = run.find(':');
        const std::string_view group = run.substr(0, colon);
        if (colon == std::string_view::npos && endsTheAddress && group.find('.') != std::string_view::npos)
            return validIpv4(group) ? groups + 2 : -1;
        if (group.empty() || group.size() > 4 ||
            !std::all_of(group.begin(), group.end(), [](char c) { return hexValue(c) >= 0; }))
            return -1;
        ++groups;
        if (colon == std::string_view::npos) return groups;
        run.remove_prefix(colon + 1);
    }
}

// An IPv6 address between its brackets: eight groups, or fewer with one "::" standing for those
// left out, then perhaps a zone ("%25eth0").
bool validIpv6(std::string_view address) {
    const std::string_view groups = address.substr(0, address.find('%'));
    const std::string_view zone = address.substr(groups.size());
    const auto inZone = [](char c) {
        return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
    };
    if (!zone.empty() &&
        !(zone.size() > 3 && zone.substr(0, 3) == "%25" && std::all_of(zone.begin() + 3, zone.end(), inZone)))
        return false;
    const std::size_t gap = groups.find("::");
    if (gap == std::string_view::npos) return groupsIn(groups, true) == 8;
    if (groups.find("::", gap + 1) != std::string_view::npos) return false;
    const int before = groupsIn(groups.substr(0, gap), false);
    const int after = groupsIn(groups.substr(gap + 2), true);
    // "::" stands for one group at least.
    return before >= 0 && after >= 0 && before + after <= 7;
}

// A host name or IPv4 address: not empty, none of the characters that cannot stand in one, once
// its percent escapes ("%2E") are read, and no longer than a name can be: 253 characters (a final
// dot aside), each label between two dots 63 at most.
bool validHostName(std::string_view host) {
    if (host.empty()) return false;
    std::size_t length = 0;
    std::size_t label = 0;
    char last = 0;
    for (std::size_t i = 0; i < host.size(); ++i) {
        char c = host[i];
        if (c == '%') {
            if (i + 2 >= host.size() || hexValue(host[i + 1]) < 0 || hexValue(host[i + 2]) < 0) return false;
            c = static_cast<char>(hexValue(host[i + 1]) * 16 + hexValue(host[i + 2]));
            i += 2;
        }
        if (static_cast<unsigned char>(c) < ' ' ||
            std::string_view(" /:#?!@{}[]\\$'\"^`*<>=;,+&()%").find(c) != std::string_view::npos)
            return false;
        label = c == '.' ? 0 : label + 1;
        if (label > kMaxLabelLength) return false;
        ++length;
        last = c;
    }
    return length - (last == '.' ? 1 : 0) <= kMaxNameLength;
}

// Whether what follows "scheme://" names a host the way a transfer reads it:
// [user[:password]@]host[:port], then the path, query or fragment. The host is a bracketed IPv6
// address, or a name (or IPv4 address) of a name's length without any of the characters that
// cannot stand in one.
// Decided here, not by the transfer library, which is loaded only when a transfer needs it.
bool namesHost(std::string_view rest) {
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const std::size_t at = authority.find('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos || !validIpv6(authority.substr(1, close - 1))) return false;
        const std::string_view after = authority.substr(close + 1);
        return after.empty() || (after.front() == ':' && validPort(after.substr(1)));
    }
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    return validHostName(host) && (colon == std::string_view::npos || validPort(authority.substr(colon + 1)));
}

} // namespace

Url::Url(std::string text) : mText(std::move(text)), mScheme(schemeOf(mText)) {
    mClean = std::none_of(mText.begin(), mText.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
    mWeb = schemeIn({"http", "https"}) && hierarchical() &&
           namesHost(std::string_view(mText).substr(mScheme.size() + 3));
}

bool Url::schemeIn(std::initializer_list<std::string_view> schemes) const noexcept {
    return !mScheme.empty() && std::find(schemes.begin(), schemes.end(), mScheme) != schemes.end();
}

bool Url::hierarchical() const noexcept {
    return complete() && mText.compare(mScheme.size(), 3, "://") == 0 && mText.size() > mScheme.size() + 3;
}

} // namespace platform
