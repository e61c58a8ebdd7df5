#pragma once

#include <cstddef>
#include <cstdint>

// The process's open-file limit, which bounds how many clients the game port can hold.
namespace DescriptorLimit {

struct Limits {
    std::uint64_t soft = 0;
    std::uint64_t hard = 0;
};

// Raises the soft limit to the hard one and logs both; returns the limits now in force.
Limits RaiseSoftToHard();

// How many game connections fit beside the database, the HTTP service and the listeners.
std::size_t ConnectionCap(std::size_t wanted, std::uint64_t softLimit);

}  // namespace DescriptorLimit
