#include "platform/Url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::Url;

TEST(Url, TheSchemeIsALetterThenSchemeCharactersBeforeTheColonInLowerCase) {
    const std::pair<std::string, const char*> cases[] = {
        {"name://", "name"},
        {"Quelm://open", "quelm"},
        {"a.b+c-d://", "a.b+c-d"},
        {"fb123://", "fb123"},
        {"mailto:someone@a.example", "mailto"},
        {std::string(64, 'a') + "://", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
        {std::string(65, 'a') + "://", ""},
        {"://", ""},
        {"name", ""},
        {"1name://", ""},
        {"na me://", ""},
        {"name;rm -rf ~://", ""},
        {"../x://", ""},
        {"//a.example/p.png", ""},
        {"", ""},
    };
    for (const auto& [text, scheme] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Url(text).scheme(), scheme);
    }
}

// Read by these rules alone, whether or not the transfer library can be loaded.
TEST(Url, AWebAddressIsWholeCleanAndHasAHost) {
    const struct {
        std::string text;
        bool clean;
        bool hierarchical;
        bool web;
    } cases[] = {
        {"http://a.example/p.png?x=1#top", true, true, true},
        {"HTTPS://a.example:8443", true, true, true},
        {"http://127.0.0.1:9/", true, true, true},
        {"http://[::1]:8080/x", true, true, true},
        {"https://", true, false, false},
        {"http:///path", true, true, false},
        {"http:a.example", true, false, false},
        {"https://a.example/a b", false, false, false},
        {"https://a.example/\n", false, false, false},
        {"https://a.example/\x1b[2J", false, false, false},
        {"https://a.example/\x7f", false, false, false},
        {"http://user:secret@a.example/p", true, true, true},
        {"http://a.example:/p", true, true, true},
        {"http://a.example?q=1", true, true, true},
        {"http://[fe80::1%25eth0]/", true, true, true},
        {"http://a%2Eexample/", true, true, true},
        {"http://a%2Fexample/", true, true, false},
        {"http://a%2/", true, true, false},
        {"http://@/p", true, true, false},
        {"http://a.example:65536/", true, true, false},
        {"http://a.example:8o/", true, true, false},
        {"http://a.example:1:2/", true, true, false},
        {"http://[::1/", true, true, false},
        {"http://[a.example]/", true, true, false},
        {"http://[::1]x/", true, true, false},
        {"http://a{b}.example/", true, true, false},
        {"http://a@b@c.example/", true, true, false},
        {"shop-app://apps.example/other", true, true, false},
        {"mailto:someone@a.example", true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Url url(c.text);
        EXPECT_EQ(url.clean(), c.clean);
        EXPECT_EQ(url.hierarchical(), c.hierarchical);
        EXPECT_EQ(url.web(), c.web);
        EXPECT_EQ(url.text(), c.text);
    }
}

// A host between brackets is an IPv6 address as the transfer library reads one, and a name is no
// longer than the name system holds; a user name may be as long as it likes.
TEST(Url, AHostIsAnIpv6AddressOrANameOfANamesLength) {
    const auto labels = [](int count, std::size_t length) {
        std::string name;
        for (int i = 0; i < count; ++i)
            name += (i ? "." : "") + std::string(length, 'a');
        return name;
    };
    const auto groups = [](int count) {
        std::string address = "1";
        for (int i = 1; i < count; ++i)
            address += ":1";
        return address;
    };
    // 253 characters: three labels of 63 and one of 61.
    const std::string longest = labels(3, 63) + "." + std::string(61, 'a');
    const struct {
        std::string text;
        bool web;
    } cases[] = {
        {"http://[::]/", true},
        {"http://[1:2:3:4:5:6:7:8]:80/", true},
        {"http://[1:2:3:4:5:6:7::]/", true},
        {"http://[1:2:3:4:5:6::7]/", true},
        {"http://[0000:0:0:0:0:0:0:1]/", true},
        {"http://[::ffff:1.2.3.4]/", true},
        {"http://[1:2:3:4:5:6:1.2.3.4]/", true},
        {"http://[::FFFF:1.2.3.4%25eth0]/", true},
        {"http://[:::::]:80", false},
        {"http://[" + groups(5001) + "]/", false},
        {"http://[::" + groups(5001) + "]/", false},
        {"http://[1:2:3:4:5:6:7]/", false},
        {"http://[1:2:3:4:5:6:7:8:9]/", false},
        {"http://[1:2:3:4:5:6:7::8]/", false},
        {"http://[1::2::3]/", false},
        {"http://[:1::]/", false},
        {"http://[1::2:]/", false},
        {"http://[12345::]/", false},
        {"http://[1.2.3.4::]/", false},
        {"http://[1:2:3:4:5:6:7:1.2.3.4]/", false},
        {"http://[::ffff:1.2.3]/", false},
        {"http://[::ffff:1.2.3.256]/", false},
        {"http://[::ffff:1.2.3.04]/", false},
        {"http://" + longest + "/", true},
        {"http://" + longest + "./", true},
        {"http://" + longest + "a/", false},
        {"http://" + labels(1, 64) + ".example/", false},
        {"http://" + std::string(100000, 'a') + "/", false},
        // Escapes are read before the name is measured.
        {"http://" +
             [] {
                 std::string escaped;
                 for (int i = 0; i < 63; ++i)
                     escaped += "%61";
                 return escaped;
             }() +
             ".example/",
         true},
        {"http://" + std::string(100000, 'u') + "@127.0.0.1:9/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        EXPECT_EQ(Url(c.text).web(), c.web);
    }
}

} // namespace
