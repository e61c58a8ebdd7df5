#include "game/network/recycled_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(RecycledBlocks, GivesBackTheBlockReleasedLastAndKeepsNoMoreThanAsked) {
    RecycledBlocks blocks(2);
    std::vector<void*> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(blocks.Allocate(48));
    }
    for (void* block : taken) {
        blocks.Release(block, 48);
    }
    EXPECT_EQ(blocks.FreeCount(), 2u) << "the third block goes back to the heap";
    EXPECT_EQ(blocks.Allocate(48), taken[1]);
    void* other = blocks.Allocate(16);  // another size is never served from the kept ones
    EXPECT_NE(other, taken[0]);
    EXPECT_EQ(blocks.FreeCount(), 1u);
    blocks.Release(other, 16);
    EXPECT_EQ(blocks.FreeCount(), 1u);
    blocks.Release(taken[1], 48);
}

// Objects made through the allocator may outlive the one who made it: each holds the blocks.
TEST(RecyclingAllocator, SharedObjectsOutliveTheirMaker) {
    auto blocks = std::make_shared<RecycledBlocks>(4);
    std::weak_ptr<RecycledBlocks> watch = blocks;
    auto first = std::allocate_shared<std::string>(RecyclingAllocator<std::string>(blocks), "a");
    const void* firstBlock = first.get();
    first.reset();
    auto second = std::allocate_shared<std::string>(RecyclingAllocator<std::string>(blocks), "b");
    EXPECT_EQ(static_cast<const void*>(second.get()), firstBlock) << "the freed block is reused";
    blocks.reset();
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(*second, "b");
    second.reset();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
