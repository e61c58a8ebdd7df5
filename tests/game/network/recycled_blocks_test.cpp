#include "game/network/recycled_blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

TEST(RecycledBlocks, GivesBackTheBlockReleasedLastAndKeepsNoMoreThanAsked) {
    const auto blocks = RecycledBlocks::Create(2);
    std::vector<void*> taken;
    for (int i = 0; i < 3; ++i) {
        taken.push_back(blocks->Allocate(48));
    }
    for (void* block : taken) {
        blocks->Release(block, 48);
    }
    EXPECT_EQ(blocks->FreeCount(), 2u) << "the third block goes back to the heap";
    EXPECT_EQ(blocks->Allocate(48), taken[1]);
    void* other = blocks->Allocate(16);  // another size is never served from the kept ones
    EXPECT_NE(other, taken[0]);
    EXPECT_EQ(blocks->FreeCount(), 1u);
    blocks->Release(other, 16);
    EXPECT_EQ(blocks->FreeCount(), 1u);
    blocks->Release(taken[1], 48);
}

// Objects made through the allocator may outlive the blocks' owner: the blocks stay until the
// last of them is gone (the sanitized build reports the fault if they do not, or never go).
TEST(RecyclingAllocator, SharedObjectsOutliveTheOwnerOfTheirBlocks) {
    auto blocks = RecycledBlocks::Create(4);
    auto first = std::allocate_shared<std::string>(RecyclingAllocator<std::string>(*blocks),
                                                   std::string(40, 'a'));
    const void* firstBlock = first.get();
    first.reset();
    auto second = std::allocate_shared<std::string>(RecyclingAllocator<std::string>(*blocks),
                                                    std::string(40, 'b'));
    EXPECT_EQ(static_cast<const void*>(second.get()), firstBlock) << "the freed block is reused";
    auto third = std::allocate_shared<std::string>(RecyclingAllocator<std::string>(*blocks), "c");
    blocks.reset();
    EXPECT_EQ(*second, std::string(40, 'b'));
    second.reset();
    EXPECT_EQ(*third, "c");
}

}  // namespace
