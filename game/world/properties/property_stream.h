#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A read position over a property blob. Reads past the end yield zero bytes and never touch
// memory outside the blob.
class PropertyStream {
public:
    explicit PropertyStream(std::span<const std::uint8_t> data) : data_(data) {}

    bool AtEnd() const { return position_ >= data_.size(); }
    std::size_t Position() const { return position_; }
    std::size_t Length() const { return data_.size(); }

    // The next byte, or 0 past the end; always advances.
    std::uint8_t NextByte() {
        const std::uint8_t value = position_ < data_.size() ? data_[position_] : 0;
        Skip(1);
        return value;
    }
    // Up to count bytes that are really there; advances by count.
    std::span<const std::uint8_t> Take(std::size_t count) {
        const std::size_t start = position_ < data_.size() ? position_ : data_.size();
        const std::size_t available = data_.size() - start;
        Skip(count);
        return data_.subspan(start, count < available ? count : available);
    }

private:
    // Saturates instead of wrapping, so a huge length cannot bring the position back.
    void Skip(std::size_t count) {
        position_ = count > SIZE_MAX - position_ ? SIZE_MAX : position_ + count;
    }

    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};
