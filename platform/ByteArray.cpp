#include "platform/ByteArray.h"

#include "platform/Error.h"

#include <limits>

namespace platform {

void ByteArray::setLength(uint32_t length) {
    mBytes.resize(length);
    if (mPosition > length) mPosition = length;
}

void ByteArray::clear() noexcept {
    mBytes.clear();
    mPosition = 0;
}

void ByteArray::writeByte(int32_t value) { write(static_cast<uint32_t>(value), 1); }

void ByteArray::writeShort(int32_t value) { write(static_cast<uint32_t>(value), 2); }

void ByteArray::writeUnsignedInt(uint32_t value) { write(value, 4); }

uint8_t ByteArray::readUnsignedByte() { return static_cast<uint8_t>(read(1)); }

uint16_t ByteArray::readUnsignedShort() { return static_cast<uint16_t>(read(2)); }

uint32_t ByteArray::readUnsignedInt() { return read(4); }

void ByteArray::write(uint32_t value, uint32_t size) {
    const uint64_t end = uint64_t{mPosition} + size;
    // Lengths and positions are 32-bit; a buffer that would outgrow them is refused whole.
    if (end > std::numeric_limits<uint32_t>::max()) throw RangeError("The byte array cannot grow any further.");
    if (end > mBytes.size()) mBytes.resize(end);
    uint8_t* out = mBytes.data() + mPosition;
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t shift = mEndian == Endian::Little ? 8 * i : 8 * (size - 1 - i);
        out[i] = static_cast<uint8_t>(value >> shift);
    }
    mPosition = static_cast<uint32_t>(end);
}

uint32_t ByteArray::read(uint32_t size) {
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
