#include "render/AtfData.h"

#include "platform/Error.h"

namespace engine {

namespace {

// Byte 6 holds this in the newer, longer header.
constexpr uint8_t kNewHeaderMark = 255;

} // namespace

bool AtfData::isAtfData(const platform::ByteArray& data) noexcept {
    return data.length() >= 3 && data[0] == 'A' && data[1] == 'T' && data[2] == 'F';
}

AtfData::AtfData(std::shared_ptr<platform::ByteArray> data) : mData(std::move(data)) {
    if (!mData || !isAtfData(*mData)) throw platform::ArgumentError("Invalid ATF data");
    platform::ByteArray& bytes = *mData;
    const bool newHeader = bytes[6] == kNewHeaderMark;
    bytes.setPosition(newHeader ? 12 : 6);

    const uint8_t formatCode = bytes.readUnsignedByte();
    switch (formatCode) {
    case 0:
    case 1:
        mFormat = "bgra";
        break;
    case 2:
    case 3:
        mFormat = "compressed";
        break;
    case 4:
    case 5:
        mFormat = "compressedAlpha";
        break;
    default:
        throw platform::Error("Invalid ATF format");
    }

    mWidth = sizeOf(bytes.readUnsignedByte());
    mHeight = sizeOf(bytes.readUnsignedByte());
    mNumTextures = bytes.readUnsignedByte();

    // The newer header may carry the count in byte 5, where bit 0 alone means a single level.
    const uint8_t flags = bytes[5];
    if (newHeader && flags != 0) mNumTextures = (flags & 1) ? 1 : (flags >> 1) & 0x7f;
}

int AtfData::sizeOf(uint8_t exponent) {
    // Checked before shifting: an exponent of 31 or more would not even fit the size's type.
    if (exponent > kMaxExponent) throw platform::ArgumentError("Invalid ATF data");
    return 1 << exponent;
}

} // namespace engine
