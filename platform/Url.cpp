#include "platform/Url.h"

#include "platform/CurlLibrary.h"

#include <algorithm>

namespace platform {

namespace {

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isSchemeCharacter(char c) {
    return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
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

// Whether the transfer's own parser takes the address, host included.
bool parsesWithHost(const std::string& text) {
    const CurlLibrary& curl = CurlLibrary::get();
    if (!curl.error.empty()) return false;
    CURLU* parsed = curl.url();
    if (!parsed) return false;
    bool taken = curl.url_set(parsed, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK;
    char* host = nullptr;
    taken = taken && curl.url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    curl.free(host);
    curl.url_cleanup(parsed);
    return taken;
}

} // namespace

Url::Url(std::string text) : mText(std::move(text)), mScheme(schemeOf(mText)) {
    mClean = std::none_of(mText.begin(), mText.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte <= ' ' || byte == 0x7f;
    });
    // The parser would read "http:///name" as the host "name": a host must follow the "//".
    mWeb = schemeIn({"http", "https"}) && hierarchical() && mText[mScheme.size() + 3] != '/' &&
           parsesWithHost(mText);
}

bool Url::schemeIn(std::initializer_list<std::string_view> schemes) const noexcept {
    return !mScheme.empty() && std::find(schemes.begin(), schemes.end(), mScheme) != schemes.end();
}

bool Url::hierarchical() const noexcept {
    return complete() && mText.compare(mScheme.size(), 3, "://") == 0 && mText.size() > mScheme.size() + 3;
}

} // namespace platform
