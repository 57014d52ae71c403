/*
 * Tests the ANP norm look-ups. Lst builds a default option set with LST_ANP_NORMA set, and Get
 * asks for the average, close-to-unsafe and horizontal limits for one category and radius. A case
 * table then compares all three. Further tests check the psi limit by category and that the option
 * comes from the set passed in, not the process-wide one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

#include "calclib/norms/anpnormtable.h"
#include "calclib/norms/tests/norms_testing.h"

namespace anpnormtable_test {

namespace {

using namespace norms_testing;

VDetectOptions Lst(const wchar_t* value)
{
    VDetectOptions options;
    options.GetOption(L"LST_ANP_NORMA").SetValue(value);
    return options;
}

struct Limits {
    double average;
    double close;
    double horizontal;
};

Limits Get(const VDetectOptions& options, VTrainCategory category, double radius)
{
    return {GetAnpAverageNorm(options, category, radius), GetAnpCloseToUnsafeNorm(options, category, radius),
            GetAnpHorizontalNorm(options, category, radius)};
}

// Exact doubles: the option's limits are v, v - 0.03 and v + 0.2 in double
// arithmetic.
TEST(AnpNormTable, LimitsByCategoryAndRadius)
{
    // The case list assumes 17 rows; a table of another size stops the test before the cases.
    ASSERT_EQ(AnpNormTable.size(), 17u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const VDetectOptions at07 = Lst(L"0.7");
    const VDetectOptions at09 = Lst(L"0.9");
    // For category 6, a radius of 400 or less gives the same fixed limits under either option.
    // Above 400 the limits follow the option: 0.7 gives 0.7 - 0.03 and 0.7 + 0.2, which are
    // 0.6699999999999999 and 0.8999999999999999 as doubles. A radius of 0, below 0 or NaN gives
    // 0.7, 0.65, 0.9, as codes 12, 14 and 65535 do, while 0.5 already gives the 0.67 row. For
    // category 4 the limits step up at 1600 and 3000, each start included.
    const struct {
        const VDetectOptions* options;
        VTrainCategory category;
        double radius;
        Limits limits;
    } cases[] = {
        {&at07, 6, 400, {0.7, 0.67, 0.9}},
        {&at09, 6, 400, {0.7, 0.67, 0.9}},
        {&at07, 6, 400.5, {0.7, 0.6699999999999999, 0.8999999999999999}},
        {&at09, 6, 400.5, {0.9, 0.87, 1.1}},
        {&at09, 6, 50000, {0.9, 0.87, 1.1}},
        {&at07, 6, 0.5, {0.7, 0.67, 0.9}},
        {&at09, 6, 0, {0.7, 0.65, 0.9}},
        {&at09, 6, -1, {0.7, 0.65, 0.9}},
        {&at09, 6, nan, {0.7, 0.65, 0.9}},
        {&at07, 4, 0, {0.7, 0.67, 0.9}},
        {&at07, 4, 1599.9, {0.7, 0.67, 0.9}},
        {&at07, 4, 1600, {0.8, 0.77, 1.0}},
        {&at07, 4, 2999.5, {0.8, 0.77, 1.0}},
        {&at07, 4, 3000, {0.9, 0.87, 1.1}},
        {&at07, 4, 1e300, {0.9, 0.87, 1.1}},
        {&at07, 4, kTop, {0.7, 0.65, 0.9}},  // [3000, DBL_MAX) leaves DBL_MAX out
        {&at07, 4, -1, {0.7, 0.65, 0.9}},
        {&at07, 4, nan, {0.7, 0.65, 0.9}},
        {&at07, 0, kTop, {0.7, 0.65, 0.9}},
        {&at07, 3, 500, {0.3, 0.3, 0.5}},
        {&at07, 5, 500, {1.2, 1.1, 1.4}},
        {&at07, 7, 500, {1.0, 0.95, 1.2}},
        {&at07, 8, 500, {1.5, 1.4, 1.7}},
        {&at07, 10, 500, {1.0, 0.95, 1.2}},
        {&at07, 12, 500, {0.7, 0.65, 0.9}},
        {&at07, 14, 500, {0.7, 0.65, 0.9}},
        {&at07, 65535, 500, {0.7, 0.65, 0.9}},
    };
    for (const auto& c : cases) {
        const Limits got = Get(*c.options, c.category, c.radius);
        // EXPECT_EQ on doubles: results must match bit for bit, not within a tolerance.
        EXPECT_EQ(got.average, c.limits.average) << c.category << " " << c.radius;
        EXPECT_EQ(got.close, c.limits.close) << c.category << " " << c.radius;
        EXPECT_EQ(got.horizontal, c.limits.horizontal) << c.category << " " << c.radius;
    }
}

TEST(AnpNormTable, PsiLimitByCategory)
{
    // Of the codes tried only 8 gets 0.9; codes outside the known set, such as 65535, get 0.6.
    EXPECT_EQ(GetPsiNorm(8), 0.9);
    for (const VTrainCategory category : {0, 1, 4, 6, 7, 9, 13, 14, 65535})
        EXPECT_EQ(GetPsiNorm(category), 0.6) << category;
}

// The option is read from the set given, on every call; the process-wide set
// plays no part.
TEST(AnpNormTable, OptionOfTheSetGiven)
{
    // The process-wide set is given 0.5 and marked initialized, so a look-up that read it would
    // give 0.5 + 0.2 instead of the expected values.
    const testing_support::ScopedOptions published;
    VSingleton<VDetectOptions>::Instance().GetOption(L"LST_ANP_NORMA").SetValue(L"0.5");
    VSingleton<VDetectOptions>::SetInitialized();
    VDetectOptions options;
    options.GetOption(L"LST_ANP_NORMA").SetValue(L"0.9");
    EXPECT_EQ(GetAnpHorizontalNorm(options, 6, 500), 0.9 + 0.2);
    // Changing the same set between calls changes the answer, so nothing is kept from the first
    // call.
    options.GetOption(L"LST_ANP_NORMA").SetValue(L"0.7");
    EXPECT_EQ(GetAnpHorizontalNorm(options, 6, 500), 0.7 + 0.2);
    EXPECT_EQ(GetAnpAverageNorm(options, 6, 500), 0.7);
    EXPECT_EQ(GetAnpCloseToUnsafeNorm(options, 6, 500), 0.7 - 0.03);
}

}  // namespace

}  // namespace anpnormtable_test
