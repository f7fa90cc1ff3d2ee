/*
 * Checks which memory RenderScratch hands out and for how long. local() gives a state per thread
 * and type, which a later scratch can take over with its contents; shared() gives one object per
 * key to all threads that ask. Addresses are compared more than values, since they tell whether
 * two calls got the same object.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "imaging/memory/RenderScratch.h"

namespace tavorix::testing {

namespace {

struct Counter {
    int value = 0;
};

// Laid out just like Counter, so only the type can keep the two states apart.
struct Other {
    int value = 0;
};

struct Made {
    explicit Made(int v) : value(v) {}
    int value;
};

// The defaulted comparison orders by a, then by b, so {1, 2} and {1, 3} are different keys.
struct Key {
    int a, b;
    friend auto operator<=>(const Key&, const Key&) = default;
};

TEST(RenderScratchTest, EachThreadHasItsOwnStateOfEachType) {
    const RenderScratch scratch;
    Counter& mine = scratch.local<Counter>();
    mine.value = 7;
    EXPECT_EQ(&scratch.local<Counter>(), &mine);
    EXPECT_NE(static_cast<void*>(&scratch.local<Other>()), static_cast<void*>(&mine));
    Counter* theirs = nullptr;
    // Joined at once, so theirs is written before it is read.
    std::thread([&] { theirs = &scratch.local<Counter>(); }).join();
    EXPECT_NE(theirs, &mine);
    EXPECT_EQ(scratch.local<Counter>().value, 7);
}

// A state handed back when its render ends serves the next render as that one left it.
TEST(RenderScratchTest, AStateServesTheNextRenderAsTheLastLeftIt) {
    // A type local to this test: no other test can have left a state of it behind.
    struct Kept {
        std::vector<float> memory;
    };
    const float* memory = nullptr;
    {
        const RenderScratch first;
        Kept& kept = first.local<Kept>();
        kept.memory.assign(1000, 1.5f);
        memory = kept.memory.data();
    }
    const RenderScratch second;
    const Kept& kept = second.local<Kept>();
    // The same address shows that the allocation itself was kept, not copied.
    EXPECT_EQ(kept.memory.data(), memory);
    ASSERT_EQ(kept.memory.size(), 1000u);
    EXPECT_EQ(kept.memory[999], 1.5f);
}

// Two renders at once hold states of their own.
TEST(RenderScratchTest, RendersAtOnceHoldTheirOwnStates) {
    const RenderScratch first, second;
    first.local<Counter>().value = 1;
    second.local<Counter>().value = 2;
    EXPECT_EQ(first.local<Counter>().value, 1);
    EXPECT_EQ(second.local<Counter>().value, 2);
}

TEST(RenderScratchTest, ASharedObjectIsMadeOnceForItsKey) {
    const RenderScratch scratch;
    std::atomic<int> made{0};
    // The counter goes up when the returned callable runs, not when make() is called.
    const auto make = [&](int v) {
        return [&made, v] {
            ++made;
            return std::make_shared<const Made>(v);
        };
    };
    std::vector<std::shared_ptr<const Made>> got(8);
    std::vector<std::thread> threads;
    // The threads offer different values for one key and any of them may come first, so only the
    // number of objects is checked, not the value.
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = scratch.shared<Made>(Key{1, 2}, make(int(i))); });
    for (std::thread& t : threads)
        t.join();
    std::set<const Made*> distinct;
    for (const auto& p : got)
        distinct.insert(p.get());
    EXPECT_EQ(distinct.size(), 1u);
    EXPECT_EQ(made.load(), 1);
    const auto other = scratch.shared<Made>(Key{1, 3}, make(99));
    EXPECT_EQ(other->value, 99);
    EXPECT_EQ(made.load(), 2);
    // A key of another type is another table.
    const auto byInt = scratch.shared<Made>(1, make(5));
    EXPECT_EQ(byInt->value, 5);
}

}  // namespace

}  // namespace tavorix::testing
