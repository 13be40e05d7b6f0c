/*
 * Drives the loader against a local HTTP test server while the main loop runs on a virtual clock.
 * Each test starts a load, listens on the content loader info for status, completion and error
 * notifications, and waits for the last of them. SetUp serves a valid PNG and JPEG, plus files
 * that are unrecognisable, damaged, or whose headers claim more pixels than the cap. The cases
 * check that every failure leaves no content and no child, that the byte and pixel caps hold, and
 * that a loader with no owner lives until its load ends.
 */
#include "platform/Loader.h"
#include "platform/Bitmap.h"
#include "platform/HTTPStatusEvent.h"
#include "platform/IOErrorEvent.h"
#include "platform/MainLoop.h"
#include "platform/PngCodec.h"
#include "platform/SecurityErrorEvent.h"
#include "tests/platform/JpegFixture.h"
#include "tests/support/HttpTestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

namespace {

using platform::Bitmap;
using platform::BitmapData;
using platform::Event;
using platform::EventListener;
using platform::HTTPStatusEvent;
using platform::IOErrorEvent;
using platform::Loader;
using platform::LoaderInfo;
using platform::make;
using platform::Ref;
using platform::SecurityErrorEvent;
using platform::URLRequest;
using testing::ElementsAre;
using testing::HasSubstr;

// Copies the bytes one for one, so encoded pictures can be served as reply bodies unchanged.
std::string asText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A 3x2 picture with see-through and coloured pixels.
Ref<BitmapData> smallPicture() {
    // Pixels (1,1) and (2,1) are left as created, so comparing all six pixels after a round trip
    // also checks the see-through ones.
    auto bitmap = make<BitmapData>(3, 2, true, 0);
    bitmap->setPixel32(0, 0, 0xFFFF0000);
    bitmap->setPixel32(1, 0, 0xFF00FF00);
    bitmap->setPixel32(2, 0, 0x800000FF);
    bitmap->setPixel32(0, 1, 0xFFFFFFFF);
    return bitmap;
}

class LoaderTest : public testing::Test {
protected:
    void SetUp() override {
        // The clock is switched before any load starts, and TearDown resets the shared loop so
        // queued work does not leak into the next test.
        platform::MainLoop::instance().useVirtualClock();
        serve("/small.png", asText(platform::PngCodec::encode(*smallPicture())));
        serve("/photo.jpg", asText(testing_support::encodeJpeg(10, 6, 0x3070B0)));
        serve("/large.png", asText(platform::PngCodec::encode(*make<BitmapData>(64, 64, false, 0xFF123456))));
        // Headers that claim 8000x8000 pixels over a few bytes of image data.
        std::string bigPng = asText(platform::PngCodec::encode(*make<BitmapData>(1, 1)));
        // Bytes 16 to 23 of a PNG hold the width and height of its IHDR header, four big-endian
        // bytes each. Only these are replaced, so the expected error shows the cap is applied to
        // the declared size.
        bigPng.replace(16, 8, std::string("\0\0\x1f\x40\0\0\x1f\x40", 8));
        serve("/claims-huge.png", bigPng);
        auto bigJpeg = testing_support::encodeJpeg(8, 8, 0x808080);
        // The JPEG counterpart: only the stated size changes, while the encoded data stays that of
        // an 8x8 picture.
        testing_support::setJpegSize(bigJpeg, 8000, 8000);
        serve("/claims-huge.jpg", asText(bigJpeg));
        // This body starts with no picture signature and is expected to give "unknown type". The
        // next one has a PNG signature followed by 40 filler bytes, so it is taken as a PNG and
        // then fails to decode.
        serve("/garbage.png", "<html>this is no picture</html>");
        serve("/damaged.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, 'z'));
    }
    void TearDown() override { platform::MainLoop::instance().reset(); }

    void serve(const std::string& path, std::string body) {
        // The handler captures body by value, so each route keeps its own copy after serve
        // returns.
        server.server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/octet-stream");
        });
    }

    // Loads into the loader and waits for the outcome on its content loader info; the
    // notifications as "httpStatus 200", "complete", "ioError: <text>", "securityError".
    std::vector<std::string> loadAndWait(Loader& loader, const std::string& url) {
        std::vector<std::string> heard;
        // Listeners are attached only after load() returns, so this helper expects no notification
        // to be dispatched synchronously inside load().
        LoaderInfo& info = *loader.contentLoaderInfo();
        loader.load(URLRequest(url));
        info.addEventListener(HTTPStatusEvent::HTTP_STATUS,
                              EventListener::keyed(&heard, [&](HTTPStatusEvent& e) {
                                  heard.push_back("httpStatus " + std::to_string(e.status()));
                              }));
        info.addEventListener(Event::COMPLETE,
                              EventListener::keyed(&heard, [&] { heard.push_back("complete"); }));
        info.addEventListener(IOErrorEvent::IO_ERROR, EventListener::keyed(&heard, [&](IOErrorEvent& e) {
                                  heard.push_back("ioError: " + e.text());
                              }));
        info.addEventListener(SecurityErrorEvent::SECURITY_ERROR,
                              EventListener::keyed(&heard, [&] { heard.push_back("securityError"); }));
        EXPECT_TRUE(
            waiter.waitUntil([&] { return !heard.empty() && heard.back().rfind("httpStatus", 0) != 0; }));
        // Removal goes by key, so the placeholders need not equal the added lambdas. Removing
        // matters because heard is local: a later call on the same loader would otherwise report
        // into a vector that no longer exists.
        info.removeEventListener(HTTPStatusEvent::HTTP_STATUS, EventListener::keyed(&heard, [] {}));
        info.removeEventListener(Event::COMPLETE, EventListener::keyed(&heard, [] {}));
        info.removeEventListener(IOErrorEvent::IO_ERROR, EventListener::keyed(&heard, [] {}));
        info.removeEventListener(SecurityErrorEvent::SECURITY_ERROR, EventListener::keyed(&heard, [] {}));
        return heard;
    }

    testing_support::HttpTestServer server;
    testing_support::MainLoopWaiter waiter;
};

TEST_F(LoaderTest, ShowsAPngAndThenAJpegInItsPlace) {
    auto loader = make<Loader>();
    EXPECT_THAT(loadAndWait(*loader, server.url("/small.png")), ElementsAre("httpStatus 200", "complete"));
    // dynamic_ref_cast gives null when the content is not a Bitmap, and ASSERT_TRUE stops the test
    // before that null is dereferenced.
    auto png = dynamic_ref_cast<Bitmap>(loader->content());
    ASSERT_TRUE(png);
    Ref<BitmapData> expected = smallPicture();
    ASSERT_EQ(png->bitmapData()->width(), 3);
    ASSERT_EQ(png->bitmapData()->height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(png->bitmapData()->getPixel32(x, y), expected->getPixel32(x, y));
    }
    EXPECT_EQ(loader->contentLoaderInfo()->url(), server.url("/small.png"));

    // The second load on the same loader must replace the PNG; the child count at the end shows
    // the old picture was not kept beside the new one.
    EXPECT_THAT(loadAndWait(*loader, server.url("/photo.jpg")), ElementsAre("httpStatus 200", "complete"));
    auto jpeg = dynamic_ref_cast<Bitmap>(loader->content());
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->bitmapData()->width(), 10);
    EXPECT_EQ(jpeg->bitmapData()->height(), 6);
    uint32_t pixel = jpeg->bitmapData()->getPixel32(5, 3);
    // JPEG is lossy, so red (bits 16 to 23) and blue (the low byte) are compared against 0x30 and
    // 0xB0 with a tolerance of 3.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x30, 3);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0xB0, 3);
    // The picture is the loader's one child.
    ASSERT_EQ(loader->numChildren(), 1);
    EXPECT_EQ(loader->getChildAt(0), jpeg.get());
}

TEST_F(LoaderTest, ReportsPicturesItCannotShow) {
    // A local URL whose port refuses connections, so no HTTP status is heard before the I/O error.
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(testing_support::refusedPort()) + "/x.png";
    // Each case holds a path or full URL, the two caps, the expected notification prefixes in
    // order, and a substring of the last notification.
    const struct {
        std::string path;
        std::size_t maxBytes;
        std::uint64_t maxPixels;
        std::vector<std::string> events;
        std::string text;
    } cases[] = {
        {"/missing.png",
         Loader::kDefaultMaxBytes,
         Loader::kDefaultMaxPixels,
         {"httpStatus 404", "ioError"},
         "(HTTP status 404)"},
        {"/garbage.png",
         Loader::kDefaultMaxBytes,
         Loader::kDefaultMaxPixels,
         {"httpStatus 200", "ioError"},
         "Error #2124: Loaded file is an unknown type. URL: " + server.url("/garbage.png")},
        {"/damaged.png",
         Loader::kDefaultMaxBytes,
         Loader::kDefaultMaxPixels,
         {"httpStatus 200", "ioError"},
         "Invalid PNG data"},
        {"/large.png",
         Loader::kDefaultMaxBytes,
         4095,
         {"httpStatus 200", "ioError"},
         "Picture of 64x64 pixels is over the cap of 4095 pixels. URL: " + server.url("/large.png")},
        {"/large.png",
         100,
         Loader::kDefaultMaxPixels,
         {"httpStatus 200", "ioError"},
         "(reply larger than 100 bytes)"},
        {"/claims-huge.png",
         Loader::kDefaultMaxBytes,
         Loader::kDefaultMaxPixels,
         {"httpStatus 200", "ioError"},
         "Picture of 8000x8000 pixels is over the cap of 16777216 pixels"},
        {"/claims-huge.jpg",
         Loader::kDefaultMaxBytes,
         Loader::kDefaultMaxPixels,
         {"httpStatus 200", "ioError"},
         "Picture of 8000x8000 pixels is over the cap of 16777216 pixels"},
        {refused, Loader::kDefaultMaxBytes, Loader::kDefaultMaxPixels, {"ioError"}, "Failed to connect"},
        {"file:///etc/passwd", Loader::kDefaultMaxBytes, Loader::kDefaultMaxPixels, {"securityError"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto loader = make<Loader>();
        loader->setMaxBytes(c.maxBytes);
        loader->setMaxPixels(c.maxPixels);
        // Paths starting with '/' go to the test server, while full URLs such as the refused port
        // or the file scheme are used as they are. Every path here is non-empty, so front() is
        // valid.
        std::string url = c.path.front() == '/' ? server.url(c.path) : c.path;
        std::vector<std::string> heard = loadAndWait(*loader, url);
        // This is an ASSERT so that the indexing below can never run past the expected list.
        ASSERT_EQ(heard.size(), c.events.size());
        for (std::size_t i = 0; i < heard.size(); ++i)
            EXPECT_EQ(heard[i].substr(0, c.events[i].size()), c.events[i]);
        EXPECT_THAT(heard.back(), HasSubstr(c.text));
        // Every failure must leave the loader with no content and no child.
        EXPECT_FALSE(loader->content());
        EXPECT_EQ(loader->numChildren(), 0);
    }
    // A picture within the caps still shows.
    auto loader = make<Loader>();
    // The byte cap equals the served file's encoded size, and the pixel cap is exactly 64x64 =
    // 4096. Together with the 4095-pixel and 100-byte cases above, this shows both caps let
    // through a value equal to the cap.
    loader->setMaxBytes(platform::PngCodec::encode(*make<BitmapData>(64, 64, false, 0xFF123456)).size());
    loader->setMaxPixels(4096);
    EXPECT_THAT(loadAndWait(*loader, server.url("/large.png")), ElementsAre("httpStatus 200", "complete"));
}

TEST_F(LoaderTest, KeepsItselfAliveWhileLoadingAndLetsGoAfterwards) {
    Ref<LoaderInfo> info;
    bool complete = false;
    {
        // This local is the only Ref to the loader, and it ends at the closing brace while the
        // load is still pending.
        auto loader = make<Loader>();
        loader->load(URLRequest(server.url("/small.png")));
        info = loader->contentLoaderInfo();
        info->addEventListener(Event::COMPLETE, EventListener::keyed(&complete, [&] { complete = true; }));
    }
    ASSERT_TRUE(waiter.waitUntil([&] { return complete; }));
    ASSERT_TRUE(info->content());
    // After completion the content has no parent, and the info no longer reaches a loader. This
    // shows the loader was kept alive only until its load finished.
    EXPECT_EQ(info->content()->parent(), nullptr);
    EXPECT_EQ(info->loader(), nullptr);
}

} // namespace
