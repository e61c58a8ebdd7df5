#pragma once

#include <cstddef>

// The bytes queued for all clients together, against one limit for the whole server.
class OutputBudget {
public:
    explicit OutputBudget(std::size_t limit) : limit_(limit) {}

    void Add(std::size_t bytes) { total_ += bytes; }
    void Release(std::size_t bytes) { total_ -= bytes < total_ ? bytes : total_; }
    bool Over() const { return total_ > limit_; }
    std::size_t Total() const { return total_; }

private:
    std::size_t limit_;
    std::size_t total_ = 0;
};
