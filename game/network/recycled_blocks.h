#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Blocks of one size kept after use for the next allocation of that size: the arguments of
// the event raised for every received message then cost no allocation in steady state.
// Single-threaded, like the event pool that releases them.
class RecycledBlocks {
public:
    explicit RecycledBlocks(std::size_t kept) : kept_(kept) {}
    RecycledBlocks(const RecycledBlocks&) = delete;
    RecycledBlocks& operator=(const RecycledBlocks&) = delete;
    ~RecycledBlocks() {
        for (void* block : free_) {
            ::operator delete(block, size_);
        }
    }

    void* Allocate(std::size_t bytes) {
        if (bytes == size_ && !free_.empty()) {
            void* block = free_.back();
            free_.pop_back();
            return block;
        }
        if (size_ == 0) {
            size_ = bytes;  // the first allocation fixes the size kept
        }
        return ::operator new(bytes);
    }

    void Release(void* block, std::size_t bytes) {
        if (bytes == size_ && free_.size() < kept_) {
            free_.push_back(block);
            return;
        }
        ::operator delete(block, bytes);
    }

    std::size_t FreeCount() const { return free_.size(); }

private:
    const std::size_t kept_;
    std::size_t size_ = 0;
    std::vector<void*> free_;
};

// A standard allocator over shared RecycledBlocks; each allocation keeps the blocks alive, so
// what it allocated may outlive whoever made the allocator.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    explicit RecyclingAllocator(std::shared_ptr<RecycledBlocks> blocks)
        : blocks_(std::move(blocks)) {}
    template <class U>
    RecyclingAllocator(const RecyclingAllocator<U>& other) : blocks_(other.blocks_) {}

    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        return static_cast<T*>(blocks_->Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { blocks_->Release(p, n * sizeof(T)); }

    template <class U>
    bool operator==(const RecyclingAllocator<U>& other) const {
        return blocks_ == other.blocks_;
    }

private:
    template <class U>
    friend class RecyclingAllocator;
    std::shared_ptr<RecycledBlocks> blocks_;
};
