#include "platform/Url.h"

#include <algorithm>
#include <string_view>

namespace platform {

namespace {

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

// An IPv6 address between its brackets: hexadecimal groups, colons and dots (an IPv4 tail),
// then perhaps a zone ("%25eth0").
bool validIpv6(std::string_view address) {
    const std::string_view groups = address.substr(0, address.find('%'));
    const std::string_view zone = address.substr(groups.size());
    const auto inGroup = [](char c) { return hexValue(c) >= 0 || c == ':' || c == '.'; };
    const auto inZone = [](char c) {
        return isLetter(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
    };
    return groups.find(':') != std::string_view::npos && std::all_of(groups.begin(), groups.end(), inGroup) &&
           (zone.empty() || (zone.size() > 3 && zone.substr(0, 3) == "%25" &&
                             std::all_of(zone.begin() + 3, zone.end(), inZone)));
}

// A host name or IPv4 address: not empty, none of the characters that cannot stand in one, once
// its percent escapes ("%2E") are read.
bool validHostName(std::string_view host) {
    if (host.empty()) return false;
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
    }
    return true;
}

// Whether what follows "scheme://" names a host the way a transfer reads it:
// [user[:password]@]host[:port], then the path, query or fragment. The host is a bracketed IPv6
// address, or a name (or IPv4 address) without any of the characters that cannot stand in one.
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
