#include "game/network/receive_arena.h"

#include <atomic>

struct ReceiveArena::Page {
    Page() : arena(Options(block.get())) {}
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    static google::protobuf::ArenaOptions Options(char* block) {
        google::protobuf::ArenaOptions options;
        if (block != nullptr) {
            options.initial_block = block;
            options.initial_block_size = kPageBlockBytes;
        }
        return options;
    }

    // Nobody but the owner holds the page: its messages are all gone.
    static bool Unheld(const std::shared_ptr<Page>& page) {
        if (page.use_count() != 1) {
            return false;
        }
        // Pairs with the release of the holder's last reference, so that the holder's reads
        // of its message happen before the page is reset (the holder may be another thread).
        std::atomic_thread_fence(std::memory_order_acquire);
        return true;
    }

    void Reset() {
        arena.Reset();
        bodyBytes = 0;
    }

    // The arena keeps this block through a reset; without it, a reset frees every block.
    std::unique_ptr<char[]> block =
        kReusesMemory ? std::make_unique<char[]>(kPageBlockBytes) : nullptr;
    google::protobuf::Arena arena;
    std::size_t bodyBytes = 0;
};

std::shared_ptr<google::protobuf::Arena> ReceiveArena::For(std::size_t bodyBytes) {
    if (current_ && Page::Unheld(current_)) {
        current_->Reset();
    } else if (current_ && current_->bodyBytes > 0 &&
               current_->bodyBytes + bodyBytes > kPageBodyBytes) {
        retired_.push_back(std::move(current_));
    }
    if (!current_) {
        current_ = FreePage();
    }
    current_->bodyBytes += bodyBytes;
    return std::shared_ptr<google::protobuf::Arena>(current_, &current_->arena);
}

std::shared_ptr<ReceiveArena::Page> ReceiveArena::FreePage() {
    for (auto it = retired_.begin(); it != retired_.end(); ++it) {
        if (Page::Unheld(*it)) {
            std::shared_ptr<Page> page = std::move(*it);
            retired_.erase(it);
            page->Reset();
            return page;
        }
    }
    return std::make_shared<Page>();
}
