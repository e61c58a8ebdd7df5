#pragma once

#include "tests/server/world_fixture.h"

// A world without blocks on which pawns can walk out of each other's view.
namespace world_fixture {

// 64 x 64 with AOI cells of 16: the first two spawn points lie two AOI cells apart.
inline constexpr const char* kOpenMap = R"([{"Id":1,"Width":64,"Height":64,
    "SpawnPoint":[{"X":8,"Y":8},{"X":40,"Y":8},{"X":8,"Y":40}]}])";
inline constexpr const char* kOpenRoles = R"([
    {"Id":1,"BaseSpeed":4,"BasePower":1,"BaseCount":1},
    {"Id":2,"BaseSpeed":5,"BasePower":2,"BaseCount":3}])";

class OpenWorldTest : public WorldFixture {
protected:
    OpenWorldTest() : WorldFixture(kOpenMap, kOpenRoles) {}
};

}  // namespace world_fixture
