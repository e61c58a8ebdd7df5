/*
 * Builds integers, floats, strings and byte arrays from single bytes taken off a PropertyStream.
 * Each read moves the shared position, so callers must read values in the order they were written.
 * Strings are checked as UTF-8 before they leave here.
 */
#include "game/world/properties/property_parser.h"

#include <bit>

namespace {

// The first byte is the lowest: 2C 01 read as uint16 gives 0x2C + 0x01 * 256 = 300. Bytes past the
// end count as zero.
template <typename T>
T ReadLittleEndian(PropertyStream& stream) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        // Widening comes before the shift, because the last byte of a uint64 moves up by 56 bits.
        value |= static_cast<T>(stream.NextByte()) << (8 * i);
    }
    return value;
}

// Gives 0 for bytes that cannot start a sequence: 0x80 to 0xC1 and 0xF5 upwards.
std::size_t SequenceLength(std::uint8_t lead) {
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Whether bytes[i..i+length) is one well-formed UTF-8 sequence (no overlongs, no surrogates).
bool IsWellFormed(std::span<const std::uint8_t> bytes, std::size_t i, std::size_t length) {
    if (length == 0 || i + length > bytes.size()) {
        return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((bytes[i + k] & 0xC0) != 0x80) {
            return false;
        }
    }
    const std::uint8_t lead = bytes[i];
    const std::uint8_t second = length > 1 ? bytes[i + 1] : 0;
    // These four leads narrow the second byte: E0 and F0 exclude overlong forms, ED excludes
    // surrogates, and F4 excludes values above U+10FFFF.
    if (lead == 0xE0 && second < 0xA0)
        return false;
    if (lead == 0xED && second > 0x9F)
        return false;
    if (lead == 0xF0 && second < 0x90)
        return false;
    if (lead == 0xF4 && second > 0x8F)
        return false;
    return true;
}

std::string DecodeUtf8(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = SequenceLength(bytes[i]);
        if (IsWellFormed(bytes, i, length)) {
            text.append(reinterpret_cast<const char*>(bytes.data() + i), length);
            i += length;
        } else {
            text.append("\xEF\xBF\xBD");
            // Only one byte is skipped, so valid text after a broken sequence survives: E2 82 41
            // gives two U+FFFD and then "A".
            ++i;
        }
    }
    return text;
}

}  // namespace

std::string PropertyParser::ReadStr(PropertyStream& stream) {
    const std::uint16_t length = ReadUInt16(stream);
    return DecodeUtf8(stream.Take(length));
}

std::uint16_t PropertyParser::ReadUInt16(PropertyStream& stream) {
    return ReadLittleEndian<std::uint16_t>(stream);
}

std::uint32_t PropertyParser::ReadUInt32(PropertyStream& stream) {
    return ReadLittleEndian<std::uint32_t>(stream);
}

float PropertyParser::ReadFloat32(PropertyStream& stream) {
    return std::bit_cast<float>(ReadUInt32(stream));
}

std::uint64_t PropertyParser::ReadUInt64(PropertyStream& stream) {
    return ReadLittleEndian<std::uint64_t>(stream);
}

std::optional<std::vector<std::uint8_t>> PropertyParser::ReadBytes(PropertyStream& stream) {
    const std::uint16_t length = ReadUInt16(stream);
    // Length() is the size of the whole blob, not what remains, so the result can hold fewer bytes
    // than the length announced.
    if (length == 0 || length > stream.Length()) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> bytes = stream.Take(length);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}
