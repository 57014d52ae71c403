// The norm look-ups over one million random speed sets, under each
// instruction, through the forms that take the ride's decoding modes: look-ups
// per second of each function on one core, and the allocations they make
// (none expected). Target: at least 10 million look-ups per second each.

#include <chrono>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

#include "bench/allocationcount.h"
#include "calclib/norms/anpnormtable.h"
#include "calclib/norms/closetolimittable.h"
#include "calclib/norms/jointpitnormtable.h"
#include "calclib/norms/narrownormtable.h"
#include "calclib/norms/normtable.h"
#include "calclib/norms/otvodwidthnormtable.h"
#include "calclib/norms/passportlevelnormtable.h"
#include "calclib/norms/richnormtable.h"
#include "calclib/norms/speedlimittable.h"
#include "calclib/norms/tapnormtable.h"
#include "calclib/norms/wearnormtable.h"
#include "calclib/norms/widennormtable.h"
#include "calclib/options/detectoptions.h"

namespace {

// Each Measure call runs its look-up over every place under both instructions, so this makes 2 000
// 000 calls of the look-up per measured function.
constexpr int kSets = 1000000;

// One place: a speed set of 0 to 4 categories (speeds -1 to 260, with and
// without freight), an extent, a value, a gauge norm, a curve radius (0 to
// 5000 m, one in 64 NaN), a length (0 to 65 m) and a train category (0 to 14).
struct Place {
    // Filled by SetSpeed in MakePlaces; a place drawn with no categories and no category 1 speed
    // keeps the set as VSpeeds constructs it.
    VSpeeds speeds;
    double extent = 0;
    double value = 0;
    // Always overwritten in MakePlaces by one of the six norms listed there.
    double normWidth = 1520;
    double radius = 0;
    double length = 0;
    VTrainCategory category = 0;
};

std::vector<Place> MakePlaces()
{
    // The fixed seed gives the same places on every run, so rates can be compared between runs.
    // All draws come from this one engine in a fixed order, so adding or reordering a draw changes
    // every place after it.
    std::mt19937 random(2026);
    std::uniform_int_distribution<int> count(0, 4);
    // Speeds go only to categories 0 to 13, while the place's own category is drawn from 0 to 14
    // below, so category 14 never gets a speed here.
    std::uniform_int_distribution<int> category(0, 13);
    std::uniform_int_distribution<int> speed(-1, 260);
    std::uniform_real_distribution<double> extent(-1.0, 25.0);
    std::uniform_real_distribution<double> value(0.0, 70.0);
    std::uniform_real_distribution<double> radius(0.0, 5000.0);
    std::uniform_real_distribution<double> length(0.0, 65.0);
    std::vector<Place> places(kSets);
    for (Place& p : places) {
        // With n = 0 the loop sets nothing and only the category 1 draw below can add a speed.
        const int n = count(random);
        for (int i = 0; i < n; ++i)
            p.speeds.SetSpeed(static_cast<VTrainCategory>(category(random)), speed(random));
        // About half the places get a speed for category 1, set after the random categories.
        if (random() % 2)
            p.speeds.SetSpeed(1, speed(random));
        p.extent = extent(random);
        p.value = value(random);
        // The five gauge norms and 1522, which no row has: a full scan.
        static constexpr double kNorms[] = {1520, 1524, 1530, 1535, 1540, 1522};
        p.normWidth = kNorms[random() % 6];
        // Only one branch of the conditional runs, so a NaN place makes no radius draw and shifts
        // the draws of the places after it.
        p.radius = random() % 64 == 0 ? std::numeric_limits<double>::quiet_NaN() : radius(random);
        p.length = length(random);
        p.category = static_cast<VTrainCategory>(random() % 15);
    }
    return places;
}

// Only the INSTRUCTION option is set; every other option keeps the value VDetectOptions is built
// with.
VDetectOptions Instruction(const wchar_t* name)
{
    VDetectOptions options;
    options.GetOption(L"INSTRUCTION").SetValue(name);
    return options;
}

// Written after every measurement so the summed answers are used and the timed loops cannot be
// dropped as having no effect.
volatile double g_sink = 0;

// Runs lookUp over every place under both instructions; lookUp makes
// perPlace look-ups and returns a number that depends on their answers.
template <class LookUp>
void Measure(const char* name, const std::vector<Place>& places, int perPlace, const LookUp& lookUp)
{
    // Both option sets are built before the allocation count and the clock are read, so building
    // them is neither timed nor counted.
    const VDetectOptions instructions[] = {Instruction(L"ЦДИ-436/р"), Instruction(L"ЦП-617")};
    double sum = 0;
    const uint64_t allocationsBefore = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    for (const VDetectOptions& options : instructions) {
        for (const Place& p : places)
            sum += lookUp(options, p);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    g_sink = g_sink + sum;
    // perPlace must equal the number of look-ups the lambda really makes, or the rate is wrong.
    // For perPlace 4: 2 × 1 000 000 × 4 = 8 000 000 look-ups, and 0.5 s gives 16.0 M look-ups/s.
    const double lookUps = 2.0 * static_cast<double>(places.size()) * perPlace;
    std::printf("%-28s %8.1f M look-ups/s  %10.0f look-ups  %llu allocations\n", name, lookUps / seconds / 1e6,
                lookUps, static_cast<unsigned long long>(allocations));
}

// Serves every norm look-up with the signature (options, degree, speeds, extent). It adds the end
// of the interval found for degrees 4, 3, 2 and 1, which is four look-ups per place and matches
// perPlace 4.
double Degrees(const VInterval& (*find)(const VDetectOptions&, int64_t, const VSpeeds&, double),
               const VDetectOptions& options, const Place& p)
{
    double sum = 0;
    for (int64_t degree = 4; degree >= 1; --degree)
        sum += find(options, degree, p.speeds, p.extent).end;
    return sum;
}

}  // namespace

int main()
{
    const std::vector<Place> places = MakePlaces();
    std::printf("%d random speed sets, both instructions\n", kSets);

    Measure("FindPitNorm (4 degrees)", places, 4,
            [](const VDetectOptions& o, const Place& p) { return Degrees(FindPitNorm, o, p); });
    Measure("FindDistortionNorm (4)", places, 4,
            [](const VDetectOptions& o, const Place& p) { return Degrees(FindDistortionNorm, o, p); });
    // FindLevelNorm takes no extent, so it cannot go through Degrees and repeats the same
    // four-degree loop here.
    Measure("FindLevelNorm (4)", places, 4, [](const VDetectOptions& o, const Place& p) {
        double sum = 0;
        for (int64_t degree = 4; degree >= 1; --degree)
            sum += FindLevelNorm(o, degree, p.speeds).end;
        return sum;
    });
    // The options are ignored, so each place is looked up twice with the same answer, and both
    // times are counted. Degrees 4 and 3 make the two look-ups.
    Measure("FindJointPitNorm (2)", places, 2, [](const VDetectOptions&, const Place& p) {
        return FindJointPitNorm(4, p.speeds).begin + FindJointPitNorm(3, p.speeds).begin;
    });
    Measure("FindCloseToLimitRecord", places, 1, [](const VDetectOptions&, const Place& p) {
        const VCloseToLimitRecord* r = FindCloseToLimitRecord(p.speeds);
        // A null record, when no row matches, adds 0.
        return r ? r->Pit.end : 0.0;
    });
    Measure("FindPassportLevelNorm", places, 1,
            [](const VDetectOptions&, const Place& p) { return FindPassportLevelNorm(p.speeds).begin; });
    // All five limits depend on the value alone, hence perPlace 5.
    Measure("speed limits (5 columns)", places, 5, [](const VDetectOptions&, const Place& p) {
        return static_cast<double>(GetRichSpeedLimit(p.value).GetValue() + GetShortRichSpeedLimit(p.value).GetValue() +
                                   GetPitSpeedLimit(p.value).GetValue() + GetDistortionSpeedLimit(p.value).GetValue() +
                                   GetLevelSpeedLimit(p.value).GetValue());
    });

    Measure("FindNarrowNorm (4)", places, 4, [](const VDetectOptions& o, const Place& p) {
        double sum = 0;
        for (int64_t degree = 4; degree >= 1; --degree)
            sum += FindNarrowNorm(o, degree, p.speeds, p.normWidth).end;
        return sum;
    });
    // Also takes the radius, including the NaN radii of about one place in 64.
    Measure("FindWidenNorm (4)", places, 4, [](const VDetectOptions& o, const Place& p) {
        double sum = 0;
        for (int64_t degree = 4; degree >= 1; --degree)
            sum += FindWidenNorm(o, degree, p.speeds, p.normWidth, p.radius).end;
        return sum;
    });
    Measure("FindRichNorm (4)", places, 4, [](const VDetectOptions& o, const Place& p) {
        double sum = 0;
        for (int64_t degree = 4; degree >= 1; --degree)
            sum += FindRichNorm(o, degree, p.speeds, p.length).end;
        return sum;
    });
    Measure("FindOtvodWidthNorm", places, 1,
            [](const VDetectOptions& o, const Place& p) { return FindOtvodWidthNorm(o, p.speeds).begin; });
    Measure("GetTapNorm", places, 1, [](const VDetectOptions&, const Place& p) {
        // Reads the speed of the place's own category, which for category 14 is never set in
        // MakePlaces.
        return GetTapNorm(p.category, p.speeds.GetSpeed(p.category));
    });
    // The radius as the table sees it; category 6 above 400 m reads the option.
    Measure("ANP limits (3) + psi", places, 4, [](const VDetectOptions& o, const Place& p) {
        return GetAnpAverageNorm(o, p.category, p.radius) + GetAnpCloseToUnsafeNorm(o, p.category, p.radius) +
               GetAnpHorizontalNorm(o, p.category, p.radius) + GetPsiNorm(p.category);
    });
    // The radius passed here can be NaN too.
    Measure("GetWearNorm436", places, 1,
            [](const VDetectOptions&, const Place& p) { return GetWearNorm436(p.speeds, p.radius); });
    return 0;
}
