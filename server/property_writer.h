#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Writes a property stream: entries of (name, type name, value) with the value widths that
// the client's records read (uint32 is four bytes in every record), and the entry count that
// travels beside the bytes.
class PropertyWriter {
public:
    void AddString(std::string_view name, std::string_view value);
    void AddUInt32(std::string_view name, std::uint32_t value);
    void AddFloat32(std::string_view name, float value);
    void AddUInt64(std::string_view name, std::uint64_t value);
    void AddInt8(std::string_view name, std::uint8_t value);

    std::uint32_t Num() const { return num_; }
    const std::string& Data() const { return data_; }

private:
    void WriteStr(std::string_view text);
    void WriteLittleEndian(std::uint64_t value, int bytes);

    std::uint32_t num_ = 0;
    std::string data_;
};
