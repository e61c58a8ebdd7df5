/*
 * Appends each property as name, type name and value, end to end without padding, and counts it
 * once. Strings carry a two-byte length in front and numbers have a fixed width, all in
 * little-endian order.
 */
#include "server/property_writer.h"

#include <bit>
#include <limits>

void PropertyWriter::AddString(std::string_view name, std::string_view value) {
    WriteStr(name);
    WriteStr("string");
    WriteStr(value);
    ++num_;
}

void PropertyWriter::AddUInt32(std::string_view name, std::uint32_t value) {
    WriteStr(name);
    WriteStr("uint32");
    WriteLittleEndian(value, 4);
    ++num_;
}

void PropertyWriter::AddFloat32(std::string_view name, float value) {
    WriteStr(name);
    WriteStr("float32");
    // The bits are kept, not the number converted: 1.0 is 0x3F800000 and goes out as 00 00 80 3F.
    WriteLittleEndian(std::bit_cast<std::uint32_t>(value), 4);
    ++num_;
}

void PropertyWriter::AddUInt64(std::string_view name, std::uint64_t value) {
    WriteStr(name);
    WriteStr("uint64");
    WriteLittleEndian(value, 8);
    ++num_;
}

void PropertyWriter::AddInt8(std::string_view name, std::uint8_t value) {
    WriteStr(name);
    WriteStr("int8");
    WriteLittleEndian(value, 1);
    ++num_;
}

void PropertyWriter::WriteStr(std::string_view text) {
    // The length prefix is 16 bits; our own names and values stay far below that.
    if (text.size() > std::numeric_limits<std::uint16_t>::max()) {
        // Cutting keeps length and bytes in agreement; a longer text would wrap the prefix and
        // shift all that follows.
        text = text.substr(0, std::numeric_limits<std::uint16_t>::max());
    }
    WriteLittleEndian(text.size(), 2);
    data_.append(text);
}

void PropertyWriter::WriteLittleEndian(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        // Lowest byte first: 0x0102 in two bytes gives 02, then 01.
        data_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}
