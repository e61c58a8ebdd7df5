#pragma once

#include <cstdint>

// Pawns, blocks, bombs and props share one space of entity identifiers; 0 is none.
class EntityIds {
public:
    std::uint64_t Next() { return next_++; }

private:
    std::uint64_t next_ = 1;
};
