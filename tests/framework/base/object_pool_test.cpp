/*
 * Tests a pool that owns instances under a string key and lends them out again once they are
 * returned. Time passes only through Update, so the tests choose exactly how long an instance has
 * been unused. The release callback notes the names of dropped instances.
 */
#include "framework/base/object_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/base/type_name.h"

namespace {

struct Instance {
    std::string name;
};

class ObjectPoolTest : public testing::Test {
protected:
    // The tests below count on a release every 10 s, a capacity of 2 and an expire time of 5 s.
    framework::PoolParams params{10.0f, 2, 5.0f, 1};
    // Declared before the pool, and therefore destroyed after it, because the pool's callback
    // writes here.
    std::vector<std::string> released;
    framework::ObjectPool<Instance> pool{params,
                                         [this](Instance& i) { released.push_back(i.name); }};
};

// Register hands the instance over as already in use, so Spawn finds nothing under the key until
// Unspawn gives it back.
TEST_F(ObjectPoolTest, UnusedInstanceIsReusedForTheSameKeyOnly) {
    Instance& a = pool.Register("Role", std::make_unique<Instance>(Instance{"a"}));
    EXPECT_EQ(pool.Spawn("Role"), nullptr);
    pool.Unspawn(&a);
    EXPECT_EQ(pool.Spawn("Bomb"), nullptr);
    EXPECT_EQ(pool.Spawn("Role"), &a);
}

TEST_F(ObjectPoolTest, AutoReleaseRunsOnlyAtItsIntervalAndDropsExpiredInstances) {
    Instance* a = &pool.Register("Role", std::make_unique<Instance>(Instance{"a"}));
    Instance* b = &pool.Register("Role", std::make_unique<Instance>(Instance{"b"}));
    pool.Unspawn(a);
    pool.Update(6.0f);
    pool.Unspawn(b);
    pool.Update(3.0f);  // 9 s: a has expired, but the release comes every 10 s
    EXPECT_TRUE(released.empty());
    pool.Update(1.0f);  // a unused for 10 s, b for 4 s (expire time 5 s)
    EXPECT_EQ(released, std::vector<std::string>{"a"});
    EXPECT_EQ(pool.Spawn("Role"), b);
}

// At the release c has been unused for 3 s, a for 2 s and d for 1 s, so the two above capacity are
// taken in that order.
TEST_F(ObjectPoolTest, ReleaseBeyondCapacityDropsTheLongestUnusedFirst) {
    std::vector<Instance*> all;
    for (const char* n : {"a", "b", "c", "d"}) {
        all.push_back(&pool.Register("Role", std::make_unique<Instance>(Instance{n})));
    }
    for (Instance* i : {all[2], all[0], all[3]}) {
        pool.Unspawn(i);
        pool.Update(1.0f);
    }
    pool.Release();  // four held, capacity two, none expired: c and a go, b is still spawned
    // Sorting leaves the order of the callbacks out of the check.
    std::sort(released.begin(), released.end());
    EXPECT_EQ(released, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(pool.Count(), 2u);
}

TEST_F(ObjectPoolTest, SpawnedInstancesSurviveEvenOverCapacity) {
    for (const char* n : {"a", "b", "c"}) {
        pool.Register("Role", std::make_unique<Instance>(Instance{n}));
    }
    // Three are held with a capacity of two, but none has been returned, so there is nothing that
    // may be dropped.
    pool.Release();
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(pool.Count(), 3u);
}

namespace nested {
struct ProcedureExample {};
}  // namespace nested

TEST(TypeName, DropsTheNamespaces) {
    EXPECT_EQ(framework::TypeName<nested::ProcedureExample>(), "ProcedureExample");
    EXPECT_EQ(framework::TypeName<Instance>(), "Instance");
}

}  // namespace
