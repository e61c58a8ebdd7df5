#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Session tokens handed out by the HTTP login and proven by the game connection. Tokens are
// random, compared in constant time and never logged.
class SessionTokens {
public:
    using Clock = std::chrono::steady_clock;

    explicit SessionTokens(Clock::duration lifetime) : lifetime_(lifetime) {}

    // A fresh token for uid; any earlier token of uid stops being valid.
    std::string Issue(std::uint64_t uid, Clock::time_point now);
    bool Check(std::uint64_t uid, std::string_view token, Clock::time_point now) const;
    // The token of uid does not expire while its session stays verified and connected.
    void Hold(std::uint64_t uid);
    // The held token of uid (one issued since is left alone) expires at a given time.
    void Release(std::uint64_t uid, Clock::time_point expiry);
    void DropExpired(Clock::time_point now);

    std::size_t Size() const { return tokens_.size(); }

private:
    struct Entry {
        std::string token;
        Clock::time_point expiry;
        bool held = false;
    };
    Clock::duration lifetime_;
    std::unordered_map<std::uint64_t, Entry> tokens_;
};

// Equal length and content, in time that depends only on the lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);
// 128 random bits from the operating system's generator, as 32 hex digits.
std::string RandomToken();
