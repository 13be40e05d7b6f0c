#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace platform {

// A growable buffer of bytes with a read/write position. Multi-byte values are written and
// read in the buffer's byte order, little-endian unless changed. Writing at or past the end
// grows the buffer; reading past the end raises a RangeError and leaves the position alone.
class ByteArray {
public:
    enum class Endian : uint8_t { Little, Big };

    ByteArray() = default;
    ByteArray(std::initializer_list<uint8_t> bytes) : mBytes(bytes) {}
    explicit ByteArray(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    explicit ByteArray(std::span<const uint8_t> bytes) : mBytes(bytes.begin(), bytes.end()) {}

    uint32_t length() const noexcept { return static_cast<uint32_t>(mBytes.size()); }
    // New bytes are zero; a position past the new end moves back to it.
    void setLength(uint32_t length);

    // The position may lie past the end: the next write fills the gap with zeros.
    uint32_t position() const noexcept { return mPosition; }
    void setPosition(uint32_t position) noexcept { mPosition = position; }
    uint32_t bytesAvailable() const noexcept { return mPosition < length() ? length() - mPosition : 0; }

    Endian endian() const noexcept { return mEndian; }
    void setEndian(Endian endian) noexcept { mEndian = endian; }

    // Makes room for `capacity` bytes without changing the length.
    void reserve(uint32_t capacity) { mBytes.reserve(capacity); }

    // Empties the buffer and moves the position to 0.
    void clear() noexcept;

    const uint8_t* data() const noexcept { return mBytes.data(); }
    uint8_t* data() noexcept { return mBytes.data(); }
    std::span<const uint8_t> bytes() const noexcept { return mBytes; }

    // Indexed reads ignore the position and leave it alone. Past the end, operator[] answers
    // 0, as the runtime's indexed read does where a number is expected; at() raises a
    // RangeError instead, for readers that must not mistake a missing byte for a zero.
    uint8_t operator[](uint32_t index) const noexcept { return index < length() ? mBytes[index] : 0; }
    uint8_t at(uint32_t index) const;

    // Each write stores the low 8, 16 or 32 bits of the value and advances the position.
    void writeByte(int32_t value);
    void writeShort(int32_t value);
    void writeUnsignedInt(uint32_t value);
    // Writes `length` bytes of the source from `offset` on (0: all from the offset to its end)
    // and advances the position. Raises RangeError, writing nothing, when the offset lies past
    // the source's end or the source holds fewer bytes than asked for.
    void writeBytes(const ByteArray& source, uint32_t offset = 0, uint32_t length = 0);
    void writeBytes(std::span<const uint8_t> source);

    uint8_t readUnsignedByte();
    uint16_t readUnsignedShort();
    uint32_t readUnsignedInt();
    // Reads `length` bytes (0: all available) into `target` from its index `offset` on,
    // growing it as needed; the target's position stays where it was. Raises RangeError
    // "End of file was encountered.", reading nothing, when fewer bytes are available.
    void readBytes(ByteArray& target, uint32_t offset = 0, uint32_t length = 0);

    // Same bytes; position and byte order do not take part.
    bool operator==(const ByteArray& other) const noexcept { return mBytes == other.mBytes; }

private:
    void write(uint32_t value, uint32_t size);
    uint32_t read(uint32_t size);

    std::vector<uint8_t> mBytes;
    uint32_t mPosition = 0;
    Endian mEndian = Endian::Little;
};

} // namespace platform
