/*
 * Tests a per-type singleton holder. Instance gives one object per type and runs
 * OnSingletonCreated once when the type defines it. CheckInitialized and Snapshot throw a
 * runtime_error quoting kClassName until SetInitialized is called. Snapshot gives a shared copy
 * that only Publish refreshes. VScopedOverride swaps in a fresh, uninitialised object for its
 * lifetime, raises Generation, and afterwards restores the object, its flag and its snapshot.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "baselib/singleton.h"

namespace singleton_test {

namespace {

// kClassName is the text the not-initialised error quotes. created counts hook calls, to show the
// hook runs only once although Instance is called twice.
struct Counter {
    static constexpr const char* kClassName = "class VCounter";
    int value = 0;
    int created = 0;
    void OnSingletonCreated() { ++created; }
};

// Plain has no creation hook, so Instance must work without one; a value of 7 marks a freshly
// built object.
struct Plain {
    static constexpr const char* kClassName = "class VPlain";
    int value = 7;
};

}  // namespace

TEST(VSingleton, OneObjectCheckedSnapshots)
{
    Counter& a = VSingleton<Counter>::Instance();
    EXPECT_EQ(&a, &VSingleton<Counter>::Instance());
    EXPECT_EQ(a.created, 1);
    EXPECT_EQ(VSingleton<Plain>::Instance().value, 7);

    // Creating the object does not mark it initialised; only SetInitialized does that.
    EXPECT_FALSE(VSingleton<Counter>::IsInitialized());
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                VSingleton<Counter>::CheckInitialized();
            else
                VSingleton<Counter>::Snapshot();
            FAIL();
        } catch (const std::runtime_error& e) {
            // rfind at position 0 checks only a prefix, because the message goes on with the
            // header's location.
            EXPECT_EQ(std::string(e.what()).rfind("Object class VCounter is not initialaized. singleton.h:", 0), 0u)
                << e.what();
        }
    }

    a.value = 1;
    VSingleton<Counter>::SetInitialized();
    EXPECT_EQ(&VSingleton<Counter>::CheckInitialized(), &a);
    // The snapshot holds value 1 and keeps it after the live object becomes 2. Later Snapshot
    // calls also show 1 until Publish, and the first snapshot stays a separate object at 1 even
    // after Publish.
    auto first = VSingleton<Counter>::Snapshot();
    a.value = 2;
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(VSingleton<Counter>::Snapshot()->value, 1);
    VSingleton<Counter>::Publish();
    EXPECT_EQ(VSingleton<Counter>::Snapshot()->value, 2);
    EXPECT_EQ(first->value, 1);
    EXPECT_NE(first.get(), &a);
}

// A guard gives a fresh, uninitialised object and, when it ends, puts back
// the object, its flag and its snapshot as they were; guards nest.
TEST(VSingleton, ScopedOverrideRestoresWhatWasThere)
{
    using S = VSingleton<Plain>;
    // What the case sets up itself goes with it, for the cases after it.
    const S::VScopedOverride caseScope;
    // These changes happen under caseScope, which undoes them when the test ends, so other tests
    // using VSingleton<Plain> see no leftover state.
    S::Instance().value = 3;
    S::SetInitialized();
    const auto published = S::Snapshot();
    const uint64_t generation = S::Generation();
    {
        S::VScopedOverride outer;
        EXPECT_FALSE(S::IsInitialized());
        EXPECT_THROW(S::Snapshot(), std::runtime_error);
        EXPECT_EQ(S::Instance().value, 7);
        EXPECT_GT(S::Generation(), generation);  // cached readers look again
        S::Instance().value = 11;
        S::SetInitialized();
        {
            // When this nested guard ends, the outer guard's object (value 11) and its initialised
            // flag must come back.
            S::VScopedOverride inner;
            EXPECT_FALSE(S::IsInitialized());
            EXPECT_EQ(S::Instance().value, 7);
        }
        EXPECT_TRUE(S::IsInitialized());
        EXPECT_EQ(S::Instance().value, 11);
        EXPECT_EQ(S::Snapshot()->value, 11);
    }
    EXPECT_TRUE(S::IsInitialized());
    EXPECT_EQ(S::Instance().value, 3);
    EXPECT_EQ(S::Snapshot(), published);
}

}  // namespace singleton_test
