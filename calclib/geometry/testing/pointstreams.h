#pragma once

// Support for the tests of the point-stream stages: point series and
// draining a stage.

#include <cstddef>
#include <vector>

#include "baselib/log.h"
#include "baselib/point.h"
#include "baselib/processing.h"
#include "baselib/testing/logcapture.h"

namespace testing_support {

// amplitude · sin(2πx / wavelength) at from, from + step, ... up to to.
std::vector<VPoint> SinePoints(double from, double to, double step, double amplitude, double wavelength);
// Points at the coordinates with the values, in order.
std::vector<VPoint> MakePoints(const std::vector<double>& coords, const std::vector<double>& values);

// Everything a stage offers now, popped.
template <class T>
std::vector<T> TakeReady(VDataOut<T>& stage)
{
    std::vector<T> items;
    for (; stage.Ready(); stage.Pop())
        items.push_back(stage.Front());
    return items;
}

// Puts every item and takes what is ready after each.
template <class In, class Out>
std::vector<Out> Feed(VDataProcessor<In, Out>& stage, const std::vector<In>& items)
{
    std::vector<Out> out;
    for (const In& item : items) {
        stage.Put(item);
        for (const Out& o : TakeReady<Out>(stage))
            out.push_back(o);
    }
    return out;
}

}  // namespace testing_support
