#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/fft.h"
#include "calclib/geometry/paramprocessing.h"
#include "vztlib/parameters.h"

namespace paramprocessing_test {

namespace {

// The narrow texts follow the process locale that the test main sets.
std::string NotLoadedError()
{
    return WStringToString(L"Не удалось выполнить расчет параметра. Исходные данные не загружены.") +
           " paramprocessing.cpp:";
}
std::string SizeError()
{
    return WStringToString(L"Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного массивов.") +
           " paramprocessing.cpp:";
}

void Fill(VParameter& p, const std::vector<float>& values)
{
    p.Create(values.size(), 0, 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i)
        p.GetItem(i) = values[i];
}

VParameter MakeParameter(std::size_t n, const std::function<float(std::size_t)>& value)
{
    VParameter p;
    p.Create(n, 0, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        p.GetItem(i) = value(i);
    return p;
}

VAbsCoordData MakeCoord(std::size_t n, double start, double step)
{
    VAbsCoordData c;
    c.Create(n, 0, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        c.GetItem(i) = start + step * double(i);
    return c;
}

VParameter MakeOutput(std::size_t n)
{
    VParameter p;
    p.Create(n, 0, 0.0f);
    return p;
}

// The message of the runtime error that f raises ("" when none).
std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// ---------------------------------------------------------------------------

TEST(ParamProcessingSlope, StraightLineHasItsSlopeInTheDefinedRange)
{
    for (double start : {100.0, 1.5e6}) {
        const std::size_t n = 400;
        const auto coord = MakeCoord(n, start, 0.25);
        // Undefined (0) for the first 10 and the last 10 points.
        auto input = MakeParameter(n, [&](std::size_t i) {
            return (i < 10 || i >= n - 10) ? 0.0f : float(2.0 * (coord.GetItem(i) - start) + 1.0);
        });
        auto output = MakeOutput(n);
        VParamProcessing::CalcSlope(input, output, coord, 20.0);
        for (std::size_t i = 0; i < n; ++i) {
            if (i < 10 || i >= n - 10) {
                EXPECT_EQ(output.GetItem(i), 0.0f) << i;
            } else {
                EXPECT_NEAR(output.GetItem(i), 2.0, 1e-4) << start << " " << i;
            }
            EXPECT_FALSE(output.GetCorrupt(i));
        }
    }
}

TEST(ParamProcessingSlope, CorruptPointSpoilsEveryWindowHoldingIt)
{
    const std::size_t n = 300;
    const std::size_t c = 150;
    const auto coord = MakeCoord(n, 100.0, 0.25);
    auto input = MakeParameter(n, [](std::size_t i) { return float(i % 7) + 1.0f; });
    input.SetCorrupt(c, true);
    auto output = MakeOutput(n);
    VParamProcessing::CalcSlope(input, output, coord, 20.0);
    // Point c is in the window of j when it lies less than 10 m ahead of j or
    // at most 10 m behind it: 40 steps of 0.25 m.
    for (std::size_t j = 0; j < n; ++j)
        EXPECT_EQ(output.GetCorrupt(j), j + 39 >= c && j <= c + 40) << j;
}

TEST(ParamProcessingSlope, LongRideKeepsTheSlope)
{
    // 100 km of points far out on the coordinate, values exact in floats:
    // the window sums are updated 400 000 times and must not drift.
    const std::size_t n = 400000;
    const auto coord = MakeCoord(n, 1.9e7, 0.3);
    auto input = MakeParameter(n, [&](std::size_t i) { return float(i + 1); });  // 1 per 0.3 m
    auto output = MakeOutput(n);
    VParamProcessing::CalcSlope(input, output, coord, 20.0);
    double worst = 0;
    for (std::size_t i = 0; i < n; ++i)
        worst = std::max(worst, std::fabs(output.GetItem(i) - 1 / 0.3));
    EXPECT_LT(worst, 2e-6);
}

TEST(ParamProcessingSlidingMean, Windows)
{
    const auto coord = MakeCoord(10, 0.0, 1.0);
    VParameter input;
    Fill(input, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    input.SetCorrupt(4, true);
    auto output = MakeOutput(10);
    VParamProcessing::CalcSlidingMean(input, output, coord, 4.0);
    // Window of k: [x - 2, x + 2).
    const float expected[] = {1.5f, 2.0f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f, 7.5f, 8.5f, 9.0f};
    for (std::size_t k = 0; k < 10; ++k) {
        EXPECT_FLOAT_EQ(output.GetItem(k), expected[k]) << k;
        EXPECT_FALSE(output.GetCorrupt(k));  // flags untouched
    }
}

TEST(ParamProcessingSlidingMean, EqualCoordinatesAverageEverything)
{
    VAbsCoordData coord;
    coord.Create(6, 0, 42.0);
    VParameter input;
    Fill(input, {1, 2, 3, 4, 5, 9});
    auto output = MakeOutput(6);
    VParamProcessing::CalcSlidingMean(input, output, coord, 10.0);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(output.GetItem(k), 4.0f) << k;
}

// A small stand-in for the a-priori data: passenger speed 100 km/h
// everywhere, high-speed trains 200 km/h from 600 m on.
struct SpeedsStandIn {
    double highSpeedFrom = 600.0;
    mutable int calls = 0;
    VSpeeds GetSpeeds(double x) const
    {
        ++calls;
        if (x < highSpeedFrom)
            return VSpeeds(VSpeed(100), VSpeed(80));
        return VSpeeds(VSpeed(100), VSpeed(80), VSpeed(80), VSpeed(200));
    }
};

class AnpWindowMeanTest : public ::testing::Test {
protected:
    static constexpr std::size_t n = 4001;  // 0 ... 1000 m at 0.25 m
    AnpWindowMeanTest() : coord(MakeCoord(n, 0.0, 0.25))
    {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> v(1.0f, 5.0f);
        input = MakeParameter(n, [&](std::size_t) { return v(rng); });
        input.GetItem(0) = 0.0f;      // the first defined index is 1
        input.GetItem(n - 1) = 0.0f;  // the last defined index is n - 2
    }

    // Mean of the input over the indices of [x - base/2, x + base/2].
    double WindowMean(double x, double base) const
    {
        const auto m = coord.FindIndex(x - base / 2, false), o = coord.FindIndex(x + base / 2, false);
        return input.GetMean(m, o);
    }

    VAbsCoordData coord;
    VParameter input;
    SpeedsStandIn speeds;
};

TEST_F(AnpWindowMeanTest, BaseFollowsTheSpeeds)
{
    auto all = MakeOutput(n);
    auto low = MakeOutput(n);
    VParamProcessing::CalcAnpWindowMean(input, all, coord, speeds, true);
    VParamProcessing::CalcAnpWindowMean(input, low, coord, speeds, false);

    // 100 km/h: base 50 m; with the high-speed trains (200 km/h) 70 m.
    const std::size_t before = 1200;  // 300 m
    const std::size_t after = 3200;   // 800 m
    EXPECT_FLOAT_EQ(all.GetItem(before), float(WindowMean(300, 50)));
    EXPECT_FLOAT_EQ(all.GetItem(after), float(WindowMean(800, 70)));
    EXPECT_FLOAT_EQ(low.GetItem(after), float(WindowMean(800, 50)));
    EXPECT_FALSE(all.GetCorrupt(after));

    // 5 m before the change the bases at x - 10 and x + 10 differ: the base
    // is the mean of 21 one-metre positions, 15 at 50 m and 6 at 70 m.
    const double base = (15 * 50.0 + 6 * 70.0) / 21;
    EXPECT_FLOAT_EQ(all.GetItem(2380), float(WindowMean(595, base)));
    // Without the high-speed trains nothing changes there.
    EXPECT_FLOAT_EQ(low.GetItem(2380), float(WindowMean(595, 50)));
}

TEST_F(AnpWindowMeanTest, WindowsLeavingTheDataAreCorruptAndTheLastPointIsNotComputed)
{
    auto output = MakeOutput(n);
    VParamProcessing::CalcAnpWindowMean(input, output, coord, speeds, false);
    // At 10 m the 50 m window begins at -15 m, before the first coordinate.
    EXPECT_EQ(output.GetItem(40), 0.0f);
    EXPECT_TRUE(output.GetCorrupt(40));
    // At 25.25 m it begins at 0.25 m, the first defined point.
    EXPECT_FALSE(output.GetCorrupt(101));
    EXPECT_FLOAT_EQ(output.GetItem(101), float(WindowMean(25.25, 50)));
    // At 25 m it would take in point 0, which is not defined.
    EXPECT_TRUE(output.GetCorrupt(100));
    // The same at the end, and the last defined point is never written.
    EXPECT_TRUE(output.GetCorrupt(n - 50));
    EXPECT_FALSE(output.GetCorrupt(n - 2));
    EXPECT_EQ(output.GetItem(n - 2), 0.0f);
    // The undefined first point is not touched.
    EXPECT_FALSE(output.GetCorrupt(0));
}

TEST_F(AnpWindowMeanTest, CorruptPointInTheWindow)
{
    input.SetCorrupt(2000, true);  // 500 m, where the base is 50 m
    auto output = MakeOutput(n);
    VParamProcessing::CalcAnpWindowMean(input, output, coord, speeds, false);
    EXPECT_TRUE(output.GetCorrupt(2000 - 90));   // 477.5 m: window up to 502.5 m
    EXPECT_TRUE(output.GetCorrupt(2000 + 90));
    EXPECT_FALSE(output.GetCorrupt(2000 - 110));  // 472.5 m: window ends at 497.5 m
    EXPECT_FALSE(output.GetCorrupt(2000 + 110));
}

TEST_F(AnpWindowMeanTest, MatchesTheMeanOfEveryWindow)
{
    auto output = MakeOutput(n);
    VParamProcessing::CalcAnpWindowMean(input, output, coord, speeds, true);
    SpeedsStandIn probe;
    for (std::size_t i = 200; i < n - 200; i += 37) {
        const double x = coord.GetItem(i);
        auto L = [&](double p) { return probe.GetSpeeds(p).GetTopSpeed(true).GetValue() > 140 ? 70.0 : 50.0; };
        double base = L(x);
        if (L(x - 10) != L(x + 10)) {
            base = 0;
            for (int d = -10; d <= 10; ++d)
                base += L(x + d);
            base /= 21;
        }
        EXPECT_NEAR(output.GetItem(i), WindowMean(x, base), 1e-5) << i;
    }
}

TEST(ParamProcessingCurvature, FromVersine)
{
    VParameter input;
    Fill(input, {0.0f, 0.5f, 100.0f, -100.0f, 0.0f});
    input.SetCorrupt(2, true);
    auto output = MakeOutput(5);
    VParamProcessing::CalcCurvatureFromVersine(input, output);
    EXPECT_EQ(output.GetItem(0), 0.0f);  // before the first defined point
    EXPECT_FLOAT_EQ(output.GetItem(1), 0.00002f);
    EXPECT_NEAR(output.GetItem(2), 1.0 / 356.8, 1e-6);
    EXPECT_NEAR(output.GetItem(3), -1.0 / 356.8, 1e-6);
    EXPECT_TRUE(output.GetCorrupt(2));
    EXPECT_FALSE(output.GetCorrupt(3));
    EXPECT_EQ(output.GetItem(4), 0.0f);
}

TEST(ParamProcessingMagnitude, TwoAndThreeInputs)
{
    VParameter a, b, c;
    Fill(a, {3, 0, 1});
    Fill(b, {4, 0, 2});
    Fill(c, {12, 0, 2});
    b.SetCorrupt(1, true);
    c.SetCorrupt(2, true);
    auto out2 = MakeOutput(3);
    auto out3 = MakeOutput(3);
    VParamProcessing::CalcMagnitude2(a, b, out2);
    VParamProcessing::CalcMagnitude3(a, b, c, out3);
    EXPECT_EQ(out2.GetItem(0), 5.0f);
    EXPECT_EQ(out3.GetItem(0), 13.0f);
    EXPECT_EQ(out3.GetItem(2), 3.0f);
    EXPECT_FALSE(out2.GetCorrupt(0));
    EXPECT_TRUE(out2.GetCorrupt(1));
    EXPECT_FALSE(out2.GetCorrupt(2));
    EXPECT_TRUE(out3.GetCorrupt(1));
    EXPECT_TRUE(out3.GetCorrupt(2));
}

TEST(ParamProcessingErrors, NotLoadedAndSizeMismatchLeaveTheOutputAlone)
{
    const auto coord = MakeCoord(5, 0, 1);
    VParameter loaded;
    Fill(loaded, {1, 2, 3, 4, 5});
    VParameter notLoaded;
    auto output = MakeOutput(5);
    auto small = MakeOutput(4);
    VAbsCoordData noCoord;
    const auto shortCoord = MakeCoord(3, 0, 1);
    auto kernel = std::make_shared<VBandPassSinc>(0.1, 0.3);

    using P = VParamProcessing;
    const std::string kNotLoaded = NotLoadedError();
    const std::string kSizes = SizeError();
    const struct {
        const char* name;
        std::function<void()> call;
        const std::string& error;
    } cases[] = {
        {"slope", [&] { P::CalcSlope(notLoaded, output, coord, 20); }, kNotLoaded},
        {"slope coord", [&] { P::CalcSlope(loaded, output, noCoord, 20); }, kNotLoaded},
        {"slope size", [&] { P::CalcSlope(loaded, small, coord, 20); }, kSizes},
        {"mean", [&] { P::CalcSlidingMean(notLoaded, output, coord, 20); }, kNotLoaded},
        {"mean coord", [&] { P::CalcSlidingMean(loaded, output, noCoord, 20); }, kNotLoaded},
        {"mean size", [&] { P::CalcSlidingMean(loaded, small, coord, 20); }, kSizes},
        {"anp", [&] { P::CalcAnpWindowMean(notLoaded, output, coord, SpeedsStandIn(), true); }, kNotLoaded},
        {"anp size", [&] { P::CalcAnpWindowMean(loaded, small, coord, SpeedsStandIn(), true); }, kSizes},
        {"versine", [&] { P::CalcCurvatureFromVersine(notLoaded, output); }, kNotLoaded},
        {"versine size", [&] { P::CalcCurvatureFromVersine(loaded, small); }, kSizes},
        // A missing input of a magnitude is an error like everywhere else.
        {"magnitude2", [&] { P::CalcMagnitude2(loaded, notLoaded, output); }, kNotLoaded},
        {"magnitude2 size", [&] { P::CalcMagnitude2(loaded, loaded, small); }, kSizes},
        {"magnitude3", [&] { P::CalcMagnitude3(notLoaded, loaded, loaded, output); }, kNotLoaded},
        {"magnitude3 size", [&] { P::CalcMagnitude3(loaded, loaded, loaded, small); }, kSizes},
        {"filter", [&] { P::RunFilter(notLoaded, output, coord, kernel); }, kNotLoaded},
        {"filter size", [&] { P::RunFilter(loaded, small, coord, kernel); }, kSizes},
        // Fewer coordinates than points: refused before the first write (the
        // output was half written, then std::out_of_range).
        {"slope short coord", [&] { P::CalcSlope(loaded, output, shortCoord, 20); }, kSizes},
        {"mean short coord", [&] { P::CalcSlidingMean(loaded, output, shortCoord, 20); }, kSizes},
        {"anp short coord", [&] { P::CalcAnpWindowMean(loaded, output, shortCoord, SpeedsStandIn(), true); }, kSizes},
        {"filter short coord", [&] { P::RunFilter(loaded, output, shortCoord, kernel); }, kSizes},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(StartsWith(ErrorOf(c.call), c.error)) << c.name << ": " << ErrorOf(c.call);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(output.GetItem(i), 0.0f) << c.name;
            EXPECT_FALSE(output.GetCorrupt(i)) << c.name;
        }
    }
}

TEST(ParamProcessingFilter, OutputsLandOnTheirPointsAndTheRestIsCorrupt)
{
    auto kernel = std::make_shared<VBandPassSinc>(0.1, 0.3);  // 40 taps, block 48: 8 outputs a block
    const std::size_t n = 48 + 8 * 10 + 5;                      // 11 blocks and 5 points left over
    const auto coord = MakeCoord(n, 0.0, 0.25);
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> v(-10.0f, 10.0f);
    auto input = MakeParameter(n, [&](std::size_t) { return v(rng); });
    input.SetCorrupt(60, true);  // lies in blocks 2 to 7 (points 8b ... 8b + 47)
    auto output = MakeOutput(n);
    VParamProcessing::RunFilter(input, output, coord, kernel);

    const auto& taps = kernel->GetTaps();
    const std::size_t outputs = 11 * 8;
    for (std::size_t i = 0; i < n; ++i) {
        if (i < 20 || i >= 20 + outputs) {
            EXPECT_EQ(output.GetItem(i), 0.0f) << i;
            EXPECT_TRUE(output.GetCorrupt(i)) << i;
            continue;
        }
        const std::size_t m = i - 20;  // output m of the filter lands on index 20 + m
        double direct = 0;
        for (std::size_t k = 0; k < taps.size(); ++k)
            direct += taps[k] * input.GetItem(m + k);
        EXPECT_NEAR(output.GetItem(i), direct, 1e-5) << i;
        const std::size_t block = m / 8;
        EXPECT_EQ(output.GetCorrupt(i), block >= 2 && block <= 7) << i;
    }
}

TEST(ParamProcessingFilter, ShortRideAndShortKernel)
{
    auto kernel = std::make_shared<VBandPassSinc>(0.1, 0.3);
    const auto coord = MakeCoord(47, 0.0, 0.25);  // less than one block
    auto input = MakeParameter(47, [](std::size_t i) { return float(i) + 1.0f; });
    auto output = MakeOutput(47);
    VParamProcessing::RunFilter(input, output, coord, kernel);
    for (std::size_t i = 0; i < 47; ++i)
        EXPECT_TRUE(output.GetCorrupt(i)) << i;

    // A kernel that could never yield is refused instead of filtering nothing.
    class EightTaps : public VFIRFilter {
    public:
        EightTaps()
        {
            taps_.assign(8, 0.125);
            spectrum_ = ComputeKernelSpectrum(taps_);
        }
    };
    EXPECT_THROW(VParamProcessing::RunFilter(input, output, coord, std::make_shared<EightTaps>()), std::runtime_error);
    EXPECT_THROW(VParamProcessing::RunFilter(input, output, coord, nullptr), std::runtime_error);
}

}  // namespace

}  // namespace paramprocessing_test
