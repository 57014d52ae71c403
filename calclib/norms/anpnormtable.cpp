/*
 * Answers the ANP limits for a train category and curve radius, and the PSI limit by category.
 * Each ANP getter hands Get a VAnpColumn naming its column, offset and fallback. Get sends
 * category 6 above 400 m to the option LST_ANP_NORMA plus that offset. Any other case goes to a
 * scan of AnpNormTable for the first row of the category whose Radius holds the radius, or to the
 * fallback when none does.
 */
#include "calclib/norms/anpnormtable.h"

#include <cstdint>

#include "baselib/singleton.h"
#include "calclib/norms/normlines.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/hashname.h"

namespace {

consteval uint64_t H(std::wstring_view text)
{
    return HashName(text);
}

constexpr uint64_t kLstAnpNorma = H(L"LST_ANP_NORMA");

// [0, kNormTop], closed at both ends: the row applies at any radius from 0 up.
constexpr VInterval kAny(0, kNormTop, true, true);

constexpr VInterval Band(double a, double b, bool beginClosed, bool endClosed)
{
    return VInterval(a, b, beginClosed, endClosed);
}

}  // namespace

// FromTable stops at the first match, so where bands of one category overlapped the earlier row
// would win. Category 4's bands are [0, 1600), [1600, 3000) and [3000, kNormTop), so a radius of
// 2000 gives Average 0.8, CloseToUnsafe 0.77 and Horizontal 1.0.
constexpr std::array<VAnpNormRecord, 17> AnpNormTable = {{
    // psi, close to the limit, horizontal, average, radius, category
    {0.6, 0.65, 0.9, 0.7, kAny, 0},
    {0.6, 0.65, 0.9, 0.7, kAny, 1},
    {0.6, 0.65, 0.9, 0.7, kAny, 2},
    {0.6, 0.3, 0.5, 0.3, kAny, 3},
    {0.6, 0.67, 0.9, 0.7, Band(0, 1600, true, false), 4},
    {0.6, 0.77, 1.0, 0.8, Band(1600, 3000, true, false), 4},
    {0.6, 0.87, 1.1, 0.9, Band(3000, kNormTop, true, false), 4},
    {0.6, 1.1, 1.4, 1.2, kAny, 5},
    {0.6, 0.67, 0.9, 0.7, Band(0, 400, false, true), 6},
    {0.6, 0.87, 1.1, 0.9, Band(400, kNormTop, false, true), 6},
    {0.6, 0.95, 1.2, 1.0, kAny, 7},
    {0.9, 1.4, 1.7, 1.5, kAny, 8},
    {0.6, 0.65, 0.9, 0.7, kAny, 9},
    {0.6, 0.95, 1.2, 1.0, kAny, 10},
    {0.6, 0.65, 0.9, 0.7, kAny, 11},
    {0.6, 0.65, 0.9, 0.7, kAny, 12},
    {0.6, 0.65, 0.9, 0.7, kAny, 13},
}};

namespace {

// What each look-up gives: its column, what it makes of the option's value,
// and its answer where no row applies.
struct VAnpColumn {
    // A member pointer to the column read, so one scan serves all three look-ups.
    double VAnpNormRecord::*column;
    double fromOption;  // added to the option's value
    double fallback;
};

constexpr VAnpColumn kAverage{&VAnpNormRecord::Average, 0.0, 0.7};
constexpr VAnpColumn kCloseToUnsafe{&VAnpNormRecord::CloseToUnsafe, -0.03, 0.65};
constexpr VAnpColumn kHorizontal{&VAnpNormRecord::Horizontal, 0.2, 0.9};

// A radius of exactly 400 still goes to the table, where category 6's band (0, 400] holds it.
constexpr bool FromOption(VTrainCategory category, double radius)
{
    return category == 6 && radius > 400;
}

// With the option at 0.8, category 6 at 500 m gives 0.8, 0.77 and 1.0.
double FromOption(const VDetectOptions& options, const VAnpColumn& c)
{
    return options.GetOptionByHash(kLstAnpNorma).GetDouble() + c.fromOption;
}

double FromTable(const VAnpColumn& c, VTrainCategory category, double radius)
{
    for (const VAnpNormRecord& row : AnpNormTable) {
        if (row.Category == category && row.Radius.Contains(radius))
            return row.*c.column;
    }
    return c.fallback;
}

double Get(const VDetectOptions& options, const VAnpColumn& c, VTrainCategory category, double radius)
{
    return FromOption(category, radius) ? FromOption(options, c) : FromTable(c, category, radius);
}

}  // namespace

double GetAnpAverageNorm(const VDetectOptions& options, VTrainCategory category, double radius)
{
    return Get(options, kAverage, category, radius);
}

double GetAnpCloseToUnsafeNorm(const VDetectOptions& options, VTrainCategory category, double radius)
{
    return Get(options, kCloseToUnsafe, category, radius);
}

double GetAnpHorizontalNorm(const VDetectOptions& options, VTrainCategory category, double radius)
{
    return Get(options, kHorizontal, category, radius);
}

double GetPsiNorm(VTrainCategory category)
{
    return category == 8 ? 0.9 : 0.6;
}
