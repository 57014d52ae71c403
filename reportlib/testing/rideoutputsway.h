#pragma once

#include <memory>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/overstep.h"

namespace testing_support {

// The way the ride outputs are tested on: direction "11201" ("Москва -
// Тверь"), way "1", kilometres 10 to 14 of 1000 m from the absolute
// coordinate 0 (kilometre 10 at [0, 1000)), pickets of 100 m. Track
// distances "ПЧ-5" ("Тверская дистанция") over [0, 2500) and "ПЧ-7"
// ("Клинская дистанция") over [2500, 4000); none beyond. The station
// "Южная" (code 2001) at [1000, 1500), the stretch "Южная - Северная" after
// it up to 3000, the station "Северная" (2002) at [3000, 3400).
VAprinfo MakeOutputsWay();

// What a deviation of the tests is made of; the texts follow from the
// type code and the values.
struct DeviationSpec {
    DeviationSpec(double coord_, uint32_t type_, int group_, int64_t degree_)
        : coord(coord_), type(type_), group(group_), degree(degree_)
    {
    }

    double coord = 0;  // absolute; the way coordinate is that of MakeOutputsWay
    uint32_t type = 1;
    int group = 1;
    int64_t degree = 2;
    double value = 12;
    double length = 5;
    bool restricts = false;  // restricted to 60/40 of the permitted 120/80
    bool excluded = false;
    int penalty = 0;
    std::vector<std::wstring> comments;
    std::vector<std::wstring> prefixes;
};

std::shared_ptr<VBasicOverstep> MakeDeviation(const DeviationSpec& spec);

}  // namespace testing_support
