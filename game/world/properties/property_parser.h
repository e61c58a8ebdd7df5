#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/world/properties/property_stream.h"

// Reads the scalar encodings of a property stream (little-endian).
class PropertyParser {
public:
    static constexpr int STRLEN = 2;
    static constexpr int BOOLLEN = 1;
    static constexpr int INT16LEN = 2;
    static constexpr int INTLEN = 4;
    static constexpr int INT64LEN = 8;
    static constexpr int DOUBLELEN = 8;

    // 2-byte length, then that many bytes of UTF-8; invalid sequences become U+FFFD. A length
    // running past the end yields only the bytes that are there.
    static std::string ReadStr(PropertyStream& stream);
    static bool ReadBool(PropertyStream& stream) { return ReadUInt8(stream) != 0; }
    static std::uint8_t ReadUInt8(PropertyStream& stream) { return stream.NextByte(); }
    static std::uint16_t ReadUInt16(PropertyStream& stream);
    static std::uint32_t ReadUInt32(PropertyStream& stream);
    static float ReadFloat32(PropertyStream& stream);
    static std::uint64_t ReadUInt64(PropertyStream& stream);
    // 2-byte length, then the bytes; nothing (and nothing more read) for length 0 or a length
    // beyond the whole stream.
    static std::optional<std::vector<std::uint8_t>> ReadBytes(PropertyStream& stream);
};
