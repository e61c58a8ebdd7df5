#pragma once

#include <cstdint>
#include <string>

// A player's persistent record. The database id doubles as the login UID.
struct Account {
    std::uint64_t DBID = 0;
    std::string Name;  // empty until the player names itself
    std::uint32_t RoleID = 1;
    std::uint32_t Score = 0;
    std::string AdDay;  // UTC date (YYYY-MM-DD) that AdRewardTimes counts for
    std::uint32_t AdRewardTimes = 0;
};
