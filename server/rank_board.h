#pragma once

#include <optional>
#include <vector>

#include "server/account_store.h"

// The best scores, read from the store once and kept until a score or a name changes.
class RankBoard {
public:
    static constexpr int kSize = 7;

    explicit RankBoard(AccountStore& store) : store_(store) {}

    const std::vector<Account>& Top() {
        if (!top_) {
            top_ = store_.TopScores(kSize);
        }
        return *top_;
    }
    void Invalidate() { top_.reset(); }

private:
    AccountStore& store_;
    std::optional<std::vector<Account>> top_;
};
