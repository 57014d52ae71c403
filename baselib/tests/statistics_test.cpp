#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/statistics.h"

namespace statistics_test {

namespace {

// Deterministic noise in [-1, 1).
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed) {}
    double Next()
    {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    uint64_t state_;
};

// Two-pass mean and population variance.
void DirectMeanVariance(const std::vector<double>& v, double& mean, double& variance)
{
    mean = 0;
    for (double x : v)
        mean += x;
    mean /= static_cast<double>(v.size());
    variance = 0;
    for (double x : v)
        variance += (x - mean) * (x - mean);
    variance /= static_cast<double>(v.size());
}

// Centred least squares over the points: slope and the value at x0.
void DirectLine(const std::deque<point_t>& pts, double x0, double& slope, double& value)
{
    double mx = 0, my = 0;
    for (const auto& p : pts) {
        mx += p.x;
        my += p.y;
    }
    mx /= static_cast<double>(pts.size());
    my /= static_cast<double>(pts.size());
    double sxx = 0, sxy = 0;
    for (const auto& p : pts) {
        sxx += (p.x - mx) * (p.x - mx);
        sxy += (p.x - mx) * (p.y - my);
    }
    slope = sxy / sxx;
    value = my + slope * (x0 - mx);
}

TEST(RunningStats, SmallSamples)
{
    VRunningStats s;
    EXPECT_EQ(s.GetCount(), 0u);
    EXPECT_EQ(s.Add(7), 7);  // the first sample returns the mean
    EXPECT_EQ(s.GetVariance(), 0);

    VRunningStats t;
    for (double x : {1, 2, 3})
        t.Add(x);
    EXPECT_EQ(t.GetCount(), 3u);
    EXPECT_EQ(t.GetSum(), 6);
    EXPECT_DOUBLE_EQ(t.GetVariance(), 2.0 / 3);
    EXPECT_DOUBLE_EQ(t.Add(4), 1.25);  // returns the new variance
    EXPECT_DOUBLE_EQ(t.GetMean(), 2.5);
    EXPECT_DOUBLE_EQ(t.GetVariance(), 1.25);
}

TEST(RunningStats, LongStreamMatchesTwoPass)
{
    // A long stream far from zero: a naive sum-of-squares variance would lose
    // every digit here.
    Noise noise(1);
    VRunningStats s;
    std::vector<double> v;
    for (int i = 0; i < 300000; ++i) {
        double x = 1e6 + 3 * noise.Next() + 0.5 * std::sin(i * 0.01);
        v.push_back(x);
        s.Add(x);
    }
    double mean, variance;
    DirectMeanVariance(v, mean, variance);
    EXPECT_EQ(s.GetCount(), v.size());
    EXPECT_NEAR(s.GetMean(), mean, 1e-6);
    EXPECT_NEAR(s.GetVariance(), variance, variance * 1e-6);
}

TEST(Correlation, Lines)
{
    VCorrelation rising, falling, flat;
    for (int i = 0; i < 50; ++i) {
        rising.Add(i, 3 * i + 2);
        falling.Add(i, -0.5 * i + 10);
    }
    EXPECT_NEAR(rising.GetCoefficient(), 1, 1e-12);
    EXPECT_NEAR(falling.GetCoefficient(), -1, 1e-12);
    EXPECT_EQ(rising.GetCount(), 50u);
    EXPECT_EQ(flat.Add(1, 2), 2);  // the y statistics' first result: the mean
}

TEST(Correlation, LongStreamMatchesDirectPearson)
{
    Noise noise(7);
    VCorrelation c;
    std::vector<double> xs, ys;
    for (int i = 0; i < 100000; ++i) {
        double x = noise.Next() * 10;
        double y = 0.8 * x + 6 * noise.Next() + 500;
        xs.push_back(x);
        ys.push_back(y);
        c.Add(x, y);
    }
    double mx, vx, my, vy;
    DirectMeanVariance(xs, mx, vx);
    DirectMeanVariance(ys, my, vy);
    double cov = 0;
    for (size_t i = 0; i < xs.size(); ++i)
        cov += (xs[i] - mx) * (ys[i] - my);
    cov /= static_cast<double>(xs.size());
    EXPECT_NEAR(c.GetCovariance(), cov, std::fabs(cov) * 1e-8);
    EXPECT_NEAR(c.GetCoefficient(), cov / std::sqrt(vx * vy), 1e-9);
}

TEST(LeastSquaresWindow, ThreePointsAndPop)
{
    VLeastSquaresWindow w;
    w.Add({0, 1});
    w.Add({1, 3});
    EXPECT_EQ(w.Add({2, 5}), 0 * 1 + 1 * 3 + 2 * 5);
    line_t l = w.GetLine();
    EXPECT_DOUBLE_EQ(l.GetSlope(), 2);
    EXPECT_DOUBLE_EQ(l.GetY(0), 1);
    EXPECT_EQ(w.GetCount(), 3u);
    EXPECT_EQ(w.GetFrontX(), 0);

    w.PopFront();
    VLeastSquaresWindow fresh;
    fresh.Add({1, 3});
    fresh.Add({2, 5});
    EXPECT_EQ(w.GetCount(), 2u);
    EXPECT_EQ(w.GetFrontX(), 1);
    EXPECT_EQ(w.GetLine().GetA(), fresh.GetLine().GetA());
    EXPECT_EQ(w.GetLine().GetB(), fresh.GetLine().GetB());
    EXPECT_EQ(w.GetLine().GetC(), fresh.GetLine().GetC());
}

TEST(LeastSquaresWindow, DegenerateWindows)
{
    const double eps = 2.220446049250313e-16;
    VLeastSquaresWindow same;
    for (double y : {1.0, 4.0, 2.0})
        same.Add({5, y});
    EXPECT_EQ(same.GetLine().GetB(), eps);
    EXPECT_EQ(VLeastSquaresWindow().GetLine().GetB(), eps);
}

TEST(LeastSquaresWindow, LongSlideMatchesDirectFit)
{
    // A window of 400 points slides along 300000 points of a ride (0.25 m
    // steps from km 150); at checkpoints the incrementally kept line must match
    // a fresh fit of the held points.
    Noise noise(3);
    VLeastSquaresWindow w;
    std::deque<point_t> held;
    const size_t width = 400;
    int checked = 0;
    for (int i = 0; i < 300000; ++i) {
        const double x = 150000 + i * 0.25;
        const double y = 20 * std::sin(x / 300) + 2 * noise.Next();
        w.Add({x, y});
        held.push_back({x, y});
        if (held.size() > width) {
            w.PopFront();
            held.pop_front();
        }
        if (i % 25000 == 24999) {
            ASSERT_EQ(w.GetCount(), held.size());
            ASSERT_EQ(w.GetFrontX(), held.front().x);
            double slope, value;
            DirectLine(held, held.front().x, slope, value);
            const line_t l = w.GetLine();
            EXPECT_NEAR(l.GetSlope(), slope, 1e-8) << "at point " << i;
            EXPECT_NEAR(l.GetY(held.front().x), value, 1e-5) << "at point " << i;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 12);
}

TEST(MeanAccumulator, AddMeanClear)
{
    VMeanAccumulator m;
    EXPECT_EQ(m.GetMean(), 0);
    EXPECT_EQ(m.Add(2), 2);
    EXPECT_EQ(m.Add(5), 7);
    EXPECT_DOUBLE_EQ(m.GetMean(), 3.5);
    m.Clear();
    EXPECT_EQ(m.GetMean(), 0);
    EXPECT_EQ(m.Add(-1), -1);
}

TEST(MinMaxWindow, Ranges)
{
    struct Case {
        std::vector<double> ys;
        double range;
    };
    const Case cases[] = {
        {{}, 0},
        {{5}, 0},  // bounds start at 0 but the first point sets both
        {{5, 3, 9, 4}, 6},
        {{-3, -7}, 4},
        {{1, 2, 3, 4, 5, 6}, 5},
        {{6, 5, 4, 3, 2, 1}, 5},
        {{2, 2, 2}, 0},
    };
    for (const auto& c : cases) {
        VMinMaxWindow w;
        double x = 0;
        for (double y : c.ys)
            w.Add({x++, y});
        EXPECT_EQ(w.GetRange(), c.range) << c.ys.size();
    }
}

TEST(MedianLine, TooFewPointsThrow)
{
    for (size_t n : {0u, 1u, 2u, 4u}) {
        std::deque<point_t> pts;
        for (size_t i = 0; i < n; ++i)
            pts.push_back({double(i), double(i)});
        try {
            FitMedianLine(pts);
            ADD_FAILURE() << n << " points must throw";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Exception raised at statistics.cpp:", 0), 0u) << e.what();
        }
    }
}

TEST(MedianLine, Fits)
{
    // Three points: the least-squares line through them.
    std::deque<point_t> three = {{2, 5}, {0, 1}, {1, 2}};
    VLeastSquaresWindow w;
    for (const auto& p : {point_t(0, 1), point_t(1, 2), point_t(2, 5)})
        w.Add(p);
    EXPECT_NEAR(FitMedianLine(three).GetSlope(), w.GetLine().GetSlope(), 1e-12);
    EXPECT_NEAR(FitMedianLine(three).GetY(0), w.GetLine().GetY(0), 1e-12);

    // Points on y = 2x + 1, unsorted, for several group splits.
    for (int n : {3, 5, 9, 10, 11, 25}) {
        std::deque<point_t> pts;
        for (int i = n - 1; i >= 0; --i)
            pts.push_back({double(i), 2.0 * i + 1});
        line_t l = FitMedianLine(pts);
        EXPECT_NEAR(l.GetSlope(), 2, 1e-12) << n;
        EXPECT_NEAR(l.GetY(0), 1, 1e-12) << n;
    }
}

TEST(MedianLine, ResistsOutliers)
{
    // Eleven points on y = 0.5x - 3 (groups 4, 3, 4) with one wild value in
    // each group: the medians ignore them, a least-squares fit would not.
    std::deque<point_t> pts;
    for (int i = 0; i < 11; ++i)
        pts.push_back({double(i), 0.5 * i - 3});
    pts[1].y = 400;
    pts[5].y = -900;
    pts[9].y = 1e6;
    const std::deque<point_t> copy = pts;
    line_t l = FitMedianLine(pts);
    EXPECT_NEAR(l.GetSlope(), 0.5, 1e-12);
    EXPECT_NEAR(l.GetY(5), -0.5, 1e-12);
    ASSERT_EQ(pts.size(), copy.size());
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(pts[i].y, copy[i].y);  // the input is not reordered
}

TEST(MedianLine, EnoughPoints)
{
    std::deque<point_t> pts(8);
    EXPECT_FALSE(HasEnoughPointsForFit(pts));
    pts.emplace_back();
    EXPECT_TRUE(HasEnoughPointsForFit(pts));
}

}  // namespace

namespace {

TEST(GaussianPointWindow, WeightedMean)
{
    VGaussianPointWindow empty(500);
    EXPECT_EQ(empty.GetWeightedMean(), 0);

    VGaussianPointWindow flat(500);
    for (double x : {0.0, 3.0, 9.0, 40.0})
        flat.Add(point_t(x, 7.5));
    EXPECT_EQ(flat.GetWeightedMean(), 7.5);

    // s = 10, sigma = 50, centre 10: the outer points weigh alike and less
    // than the middle one.
    VGaussianPointWindow peak(500);
    peak.Add(point_t(0, 0));
    peak.Add(point_t(10, 10));
    peak.Add(point_t(20, 0));
    const double outer = std::exp(-100.0 / (2 * 2500));
    EXPECT_NEAR(peak.GetWeightedMean(), 10 / (1 + 2 * outer), 1e-12);
    EXPECT_GT(peak.GetWeightedMean(), 10.0 / 3);
    EXPECT_LT(peak.GetWeightedMean(), 10);

    // A sliding use: the queue drops its first point.
    peak.PopFront();
    EXPECT_EQ(peak.GetCount(), 2u);
    EXPECT_EQ(peak.GetFront().x, 10);
    EXPECT_NEAR(peak.GetWeightedMean(), 5, 1e-12);  // symmetric about the centre
}

TEST(GaussianPointWindow, NarrowGaussianStaysFinite)
{
    // A spread of 1e6 makes sigma 5e-4 m: every weight underflows, yet the
    // mean is that of the points nearest the centre.
    VGaussianPointWindow window(500);
    window.Add(point_t(0, 0));
    window.Add(point_t(39, 1e6));
    window.Add(point_t(80, 2));
    EXPECT_DOUBLE_EQ(window.GetWeightedMean(), 1e6);
}

}  // namespace

}  // namespace statistics_test
