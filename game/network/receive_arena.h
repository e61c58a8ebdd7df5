#pragma once

#include <google/protobuf/arena.h>

#include <cstddef>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define BLASTGRID_RECEIVE_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BLASTGRID_RECEIVE_ARENA_ASAN 1
#endif
#endif

// Where received messages are decoded: pages of protobuf arena memory, each reset and used
// again once every message on it has been released. A message is held through a shared_ptr
// that aliases its page, so a holder keeps the page (never a freed message) and a message
// costs neither allocations of its own nor a destructor walk.
// Used by one thread at a time: the connection's receive thread, or the caller in tests.
class ReceiveArena {
public:
    // A page's own memory; what a busy game frame's messages take, with room to spare.
    static constexpr std::size_t kPageBlockBytes = 64 * 1024;
    // Bodies of more than this many bytes on one page still held elsewhere move on to
    // another page, so that one slow holder does not keep a page growing.
    static constexpr std::size_t kPageBodyBytes = 16 * 1024;

#if defined(BLASTGRID_RECEIVE_ARENA_ASAN)
    // Under AddressSanitizer a reset page gives all its memory back: a message read after its
    // delivery is then reported as a use after free instead of reading what came next.
    static constexpr bool kReusesMemory = false;
#else
    static constexpr bool kReusesMemory = true;
#endif

    ReceiveArena() = default;
    ReceiveArena(const ReceiveArena&) = delete;
    ReceiveArena& operator=(const ReceiveArena&) = delete;

    // The arena to decode a body of the given size on. Keep the returned pointer (or one
    // aliasing it) exactly as long as the message.
    std::shared_ptr<google::protobuf::Arena> For(std::size_t bodyBytes);

    // Pages made so far: one or two while every holder lets go after delivery.
    std::size_t PageCount() const {
        return (current_ ? 1 : 0) + retired_.size();
    }

private:
    struct Page;

    std::shared_ptr<Page> FreePage();

    std::shared_ptr<Page> current_;
    // Full pages some message on which is still held.
    std::vector<std::shared_ptr<Page>> retired_;
};
