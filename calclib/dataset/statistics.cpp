#include "calclib/dataset/statistics.h"

#include <cmath>
#include <iterator>

double GetSsspIndex(double a, double b, double pitLeft, double pitRight, bool experiment)
{
    const double level = experiment ? 0.5 * a : a / 3;
    return (0.5 * b + level + pitLeft / 2.1 + pitRight / 2.1) / 4;
}

double GetSsspAllowedSpeed(double index)
{
    struct Point {
        double index;
        double speed;
    };
    static constexpr Point kTable[] = {{0.4, 250},  {0.44, 220}, {0.51, 200}, {0.59, 180},
                                       {0.68, 160}, {0.8, 140},  {1.0, 120},  {1.28, 100},
                                       {1.55, 80},  {1.85, 60},  {2.25, 40},  {2.75, 15}};
    if (std::isnan(index))
        return 0;
    if (index <= kTable[0].index)
        return kTable[0].speed;
    for (size_t k = 1; k < std::size(kTable); ++k) {
        if (index <= kTable[k].index) {
            const Point& p = kTable[k - 1];
            const Point& q = kTable[k];
            return p.speed + (q.speed - p.speed) * (index - p.index) / (q.index - p.index);
        }
    }
    return kTable[std::size(kTable) - 1].speed;
}

int GetRailCantClass(double value)
{
    if (value < 100.0 / 61)
        return 1;
    if (value < 100.0 / 31)
        return 2;
    if (value <= 100.0 / 15)
        return 3;
    if (value <= 100.0 / 11)
        return 4;
    return 5;
}
