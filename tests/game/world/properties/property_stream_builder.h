#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Writes property-stream entries for the tests, in the wire layout the records decode.
class StreamBuilder {
public:
    StreamBuilder& Str(const std::string& text) {
        U16(static_cast<std::uint16_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    StreamBuilder& U8(std::uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    StreamBuilder& U16(std::uint16_t value) { return Little(value, 2); }
    StreamBuilder& U32(std::uint32_t value) { return Little(value, 4); }
    StreamBuilder& U64(std::uint64_t value) { return Little(value, 8); }
    StreamBuilder& F32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(bits);
    }
    // Name and type name of an entry; the value follows with the calls above.
    StreamBuilder& Entry(const std::string& name, const std::string& type) {
        return Str(name).Str(type);
    }

    std::vector<std::uint8_t> bytes;

private:
    StreamBuilder& Little(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
        return *this;
    }
};
