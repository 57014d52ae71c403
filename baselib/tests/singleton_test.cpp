#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "baselib/singleton.h"

namespace singleton_test {

namespace {

struct Counter {
    static constexpr const char* kClassName = "class VCounter";
    int value = 0;
    int created = 0;
    void OnSingletonCreated() { ++created; }
};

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

    EXPECT_FALSE(VSingleton<Counter>::IsInitialized());
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                VSingleton<Counter>::CheckInitialized();
            else
                VSingleton<Counter>::Snapshot();
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Object class VCounter is not initialaized. singleton.h:", 0), 0u)
                << e.what();
        }
    }

    a.value = 1;
    VSingleton<Counter>::SetInitialized();
    EXPECT_EQ(&VSingleton<Counter>::CheckInitialized(), &a);
    auto first = VSingleton<Counter>::Snapshot();
    a.value = 2;
    EXPECT_EQ(first->value, 1);
    EXPECT_EQ(VSingleton<Counter>::Snapshot()->value, 1);
    VSingleton<Counter>::Publish();
    EXPECT_EQ(VSingleton<Counter>::Snapshot()->value, 2);
    EXPECT_EQ(first->value, 1);
    EXPECT_NE(first.get(), &a);
}

// A test changes the process-wide object through an override; whatever it
// did is gone when the override ends, nested ones included.
TEST(VSingleton, OverrideStartsAnewAndRestores)
{
    VSingleton<Plain>::Override outer;
    VSingleton<Plain>::Instance().value = 1;
    VSingleton<Plain>::SetInitialized();
    const auto before = VSingleton<Plain>::Snapshot();
    const std::uint64_t generation = VSingleton<Plain>::Generation();
    {
        VSingleton<Plain>::Override inner;
        EXPECT_EQ(VSingleton<Plain>::Instance().value, 7);
        EXPECT_FALSE(VSingleton<Plain>::IsInitialized());
        EXPECT_THROW(VSingleton<Plain>::Snapshot(), std::runtime_error);
        EXPECT_GT(VSingleton<Plain>::Generation(), generation);
        VSingleton<Plain>::Instance().value = 2;
        VSingleton<Plain>::SetInitialized();
        EXPECT_EQ(VSingleton<Plain>::Snapshot()->value, 2);
    }
    EXPECT_EQ(VSingleton<Plain>::Instance().value, 1);
    EXPECT_TRUE(VSingleton<Plain>::IsInitialized());
    EXPECT_EQ(VSingleton<Plain>::Snapshot(), before);
    // Readers keyed by the generation see that the snapshot changed back.
    EXPECT_GT(VSingleton<Plain>::Generation(), generation + 1);

    // The object the process uses stays the same object throughout.
    Plain* const address = &VSingleton<Plain>::Instance();
    { VSingleton<Plain>::Override again; EXPECT_EQ(&VSingleton<Plain>::Instance(), address); }
}

}  // namespace singleton_test
