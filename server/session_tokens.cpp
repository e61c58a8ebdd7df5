/*
 * Keeps one token per uid with an expiry that a hold suspends. Issue replaces the entry, Hold and
 * Release switch the suspension on and off, and Check and DropExpired apply the same expiry test,
 * so a change to one belongs in both.
 */
#include "server/session_tokens.h"

#include <random>

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // A length mismatch already sets diff, and the loop has no early exit, so the position of a
    // difference does not show in the time taken.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

std::string RandomToken() {
    // std::random_device reads the kernel's generator (getrandom) on this platform.
    static thread_local std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    token.reserve(32);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = device();
        // Eight digits per 32-bit word, lowest four bits first: 0x1234abcd becomes "dcba4321".
        for (int i = 0; i < 8; ++i) {
            token.push_back(kHex[bits & 0xF]);
            bits >>= 4;
        }
    }
    return token;
}

std::string SessionTokens::Issue(std::uint64_t uid, Clock::time_point now) {
    Entry& entry = tokens_[uid];
    entry.token = RandomToken();
    entry.expiry = now + lifetime_;
    // Clearing held makes a later Release for the previous login do nothing to this new token.
    entry.held = false;
    return entry.token;
}

bool SessionTokens::Check(std::uint64_t uid, std::string_view token, Clock::time_point now) const {
    const auto it = tokens_.find(uid);
    if (it == tokens_.end() || (!it->second.held && now >= it->second.expiry)) {
        return false;
    }
    return ConstantTimeEquals(it->second.token, token);
}

void SessionTokens::Hold(std::uint64_t uid) {
    if (const auto it = tokens_.find(uid); it != tokens_.end()) {
        it->second.held = true;
    }
}

void SessionTokens::Release(std::uint64_t uid, Clock::time_point expiry) {
    if (const auto it = tokens_.find(uid); it != tokens_.end() && it->second.held) {
        it->second.held = false;
        it->second.expiry = expiry;
    }
}

void SessionTokens::DropExpired(Clock::time_point now) {
    std::erase_if(tokens_, [now](const auto& item) {
        return !item.second.held && now >= item.second.expiry;
    });
}
