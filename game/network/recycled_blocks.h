#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Blocks of one size kept after use for the next allocation of that size: the arguments of
// the event raised for every received message then cost no allocation in steady state.
// Made through Create; the owner's handle gives it up, and it is freed once every block it
// handed out has come back, so that what it allocated may outlive its owner. Single-threaded,
// like the event pool that releases the events; the counts need no atomics.
class RecycledBlocks {
public:
    struct GiveUp {
        void operator()(RecycledBlocks* blocks) const;
    };
    using Handle = std::unique_ptr<RecycledBlocks, GiveUp>;

    static Handle Create(std::size_t kept) { return Handle(new RecycledBlocks(kept)); }

    RecycledBlocks(const RecycledBlocks&) = delete;
    RecycledBlocks& operator=(const RecycledBlocks&) = delete;

    void* Allocate(std::size_t bytes) {
        ++outstanding_;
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
        --outstanding_;
        if (!givenUp_ && bytes == size_ && free_.size() < kept_) {
            free_.push_back(block);
            return;
        }
        ::operator delete(block);
        if (givenUp_ && outstanding_ == 0) {
            delete this;
        }
    }

    std::size_t FreeCount() const { return free_.size(); }

private:
    explicit RecycledBlocks(std::size_t kept) : kept_(kept) {}
    ~RecycledBlocks() {
        for (void* block : free_) {
            ::operator delete(block);
        }
    }

    const std::size_t kept_;
    std::size_t size_ = 0;
    std::size_t outstanding_ = 0;
    bool givenUp_ = false;
    std::vector<void*> free_;
};

inline void RecycledBlocks::GiveUp::operator()(RecycledBlocks* blocks) const {
    blocks->givenUp_ = true;
    if (blocks->outstanding_ == 0) {
        delete blocks;
    }
}

// A standard allocator over RecycledBlocks.
template <class T>
class RecyclingAllocator {
public:
    using value_type = T;

    explicit RecyclingAllocator(RecycledBlocks& blocks) : blocks_(&blocks) {}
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
    RecycledBlocks* blocks_;
};
