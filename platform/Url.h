#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

// An address, read one way wherever the program takes one: the links it opens, the transfers it
// starts, the schemes it asks the desktop about, the pictures and links a feed names. Each of
// those keeps its own list of schemes; what a scheme is, what makes an address safe to hand on
// and what makes it a loadable web address is decided here alone.
class Url {
public:
    static constexpr std::size_t kMaxSchemeLength = 64;

    explicit Url(std::string text);

    const std::string& text() const noexcept { return mText; }
    // The scheme before the first ':', in lower case: a letter, then letters, digits, '+', '-'
    // or '.', at most 64 in all. Empty when the address has none of that form.
    const std::string& scheme() const noexcept { return mScheme; }
    bool schemeIn(std::initializer_list<std::string_view> schemes) const noexcept;
    // No control character and no blank anywhere: the address is one word on one line, fit to be
    // a program's argument.
    bool clean() const noexcept { return mClean; }
    // Clean, with a scheme and something after its ':'.
    bool complete() const noexcept { return mClean && !mScheme.empty() && mText.size() > mScheme.size() + 1; }
    // Complete, and of the form "scheme://rest".
    bool hierarchical() const noexcept;
    // An http or https address, hierarchical, with a host ([user@]host[:port] before the path,
    // the port up to 65535): one that can be loaded. Read here alone, whether or not the transfer
    // library can be loaded.
    bool web() const noexcept { return mWeb; }

private:
    std::string mText;
    std::string mScheme;
    bool mClean = false;
    bool mWeb = false;
};

} // namespace platform
