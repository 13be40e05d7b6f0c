/*
 * A growable byte buffer with one cursor for reads and writes: writes go through write or
 * writeBytes, which grow the vector when the cursor passes its end and then advance the cursor,
 * and reads go through read, which raises RangeError 2030 when too few bytes remain. Multi-byte
 * values are packed a byte at a time in the order mEndian names. Every growth computes its end in
 * 64 bits and refuses to pass the 32-bit maximum, so lengths and positions always fit uint32_t.
 */
#include "platform/ByteArray.h"

#include "platform/Error.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <string>

namespace platform {

void ByteArray::setLength(uint32_t length) {
    mBytes.resize(length);
    // Shrinking pulls the cursor back to the new end, so the cursor never lies past the data.
    if (mPosition > length) mPosition = length;
}

void ByteArray::clear() noexcept {
    mBytes.clear();
    mPosition = 0;
}

uint8_t ByteArray::at(uint32_t index) const {
    if (index >= length()) {
        throw RangeError("Index " + std::to_string(index) + " lies past the " + std::to_string(length()) +
                         " bytes of the byte array.");
    }
    return mBytes[index];
}

void ByteArray::writeByte(int32_t value) {
    // Only the value's low bytes are kept: writeByte(-1) writes 0xFF and writeShort(0x12345)
    // writes 0x2345.
    write(static_cast<uint32_t>(value), 1);
}

void ByteArray::writeShort(int32_t value) {
    write(static_cast<uint32_t>(value), 2);
}

void ByteArray::writeUnsignedInt(uint32_t value) {
    write(value, 4);
}

void ByteArray::writeBytes(const ByteArray& source, uint32_t offset, uint32_t length) {
    if (offset > source.length()) {
        throw RangeError("Offset " + std::to_string(offset) + " lies past the " +
                         std::to_string(source.length()) + " bytes of the source byte array.");
    }
    const uint32_t available = source.length() - offset;
    // Length 0 means everything from offset on, so an offset equal to the source's length writes
    // nothing.
    if (length == 0) length = available;
    if (length > available) {
        throw RangeError("Cannot write " + std::to_string(length) + " bytes from offset " +
                         std::to_string(offset) + " of a byte array of " + std::to_string(source.length()) +
                         " bytes.");
    }
    writeBytes(source.bytes().subspan(offset, length));
}

void ByteArray::writeBytes(std::span<const uint8_t> source) {
    const uint64_t end = uint64_t{mPosition} + source.size();
    if (end > std::numeric_limits<uint32_t>::max())
        throw RangeError("The byte array cannot grow any further.");
    // The source may be this array itself: copy it aside before the buffer can move.
    const std::less_equal<const uint8_t*> notAfter;
    // std::less_equal gives a total order even for pointers into other arrays; the test asks
    // whether the source begins inside this array's bytes.
    if (!source.empty() && notAfter(mBytes.data(), source.data()) &&
        !notAfter(mBytes.data() + mBytes.size(), source.data())) {
        const std::vector<uint8_t> copy(source.begin(), source.end());
        writeBytes(std::span<const uint8_t>(copy));
        return;
    }
    // The vector grows only when the write runs past its end; otherwise bytes are overwritten in
    // place.
    if (end > mBytes.size()) mBytes.resize(end);
    std::copy(source.begin(), source.end(), mBytes.begin() + mPosition);
    mPosition = static_cast<uint32_t>(end);
}

uint8_t ByteArray::readUnsignedByte() {
    return static_cast<uint8_t>(read(1));
}

uint16_t ByteArray::readUnsignedShort() {
    return static_cast<uint16_t>(read(2));
}

uint32_t ByteArray::readUnsignedInt() {
    return read(4);
}

void ByteArray::readBytes(ByteArray& target, uint32_t offset, uint32_t length) {
    // Length 0 reads all remaining bytes; the check comes before the cursor moves, so a failed
    // read leaves it unchanged.
    if (length == 0) length = bytesAvailable();
    if (bytesAvailable() < length) throw RangeError("End of file was encountered.", 2030);
    const uint64_t end = uint64_t{offset} + length;
    if (end > std::numeric_limits<uint32_t>::max())
        throw RangeError("The byte array cannot grow any further.");
    const uint32_t from = mPosition;
    mPosition += length;
    if (&target == this) {
        // Growing may move the buffer and the ranges may overlap: copy the bytes aside first.
        const std::vector<uint8_t> chunk(mBytes.begin() + from, mBytes.begin() + from + length);
        // The offset may lie past the target's end; resize fills any gap with zero bytes.
        if (end > mBytes.size()) mBytes.resize(end);
        std::copy(chunk.begin(), chunk.end(), mBytes.begin() + offset);
        return;
    }
    if (end > target.mBytes.size()) target.mBytes.resize(end);
    std::copy_n(mBytes.begin() + from, length, target.mBytes.begin() + offset);
}

void ByteArray::write(uint32_t value, uint32_t size) {
    const uint64_t end = uint64_t{mPosition} + size;
    // Lengths and positions are 32-bit; a buffer that would outgrow them is refused whole.
    if (end > std::numeric_limits<uint32_t>::max())
        throw RangeError("The byte array cannot grow any further.");
    if (end > mBytes.size()) mBytes.resize(end);
    uint8_t* out = mBytes.data() + mPosition;
    for (uint32_t i = 0; i < size; ++i) {
        // Big-endian 0x1234 in 2 bytes: i 0 shifts by 8 and gives 0x12, i 1 gives 0x34;
        // little-endian reverses that order.
        const uint32_t shift = mEndian == Endian::Little ? 8 * i : 8 * (size - 1 - i);
        out[i] = static_cast<uint8_t>(value >> shift);
    }
    mPosition = static_cast<uint32_t>(end);
}

uint32_t ByteArray::read(uint32_t size) {
    // The check comes before any byte is read, so on failure the cursor stays put.
    if (bytesAvailable() < size) throw RangeError("End of file was encountered.", 2030);
    const uint8_t* in = mBytes.data() + mPosition;
    uint32_t value = 0;
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t shift = mEndian == Endian::Little ? 8 * i : 8 * (size - 1 - i);
        value |= uint32_t{in[i]} << shift;
    }
    mPosition += size;
    return value;
}

} // namespace platform
