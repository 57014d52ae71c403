#pragma once

// The kilometre result table of a ride page: one row per assessed
// kilometre with its counts of deviations by kind and degree, its scores,
// mark, speeds, descriptions and absolute place.

#include <string>
#include <vector>

#include "baselib/interval.h"
#include "baselib/speeds.h"
#include "calclib/oversteps/kmdata.h"

// The type sets of the table's set columns.
VOverstepTypeSet KmResultPitTypes();    // Пр
VOverstepTypeSet KmResultRichTypes();   // Р
VOverstepTypeSet KmResultTotalTypes();  // Итого
VOverstepTypeSet KmResultOtherTypes();  // the other deviations of the fourth-degree column

// The head of the table, "<thead>" ... "</thead>" and two line ends.
std::wstring WriteKmResultHeader();

// One kilometre, built for its row and dropped after it.
class VKmResultRow {
public:
    explicit VKmResultRow(const VMVKmData& km);

    // The row, "<tr>" ... "</tr>".
    std::wstring ToHtml() const;
    // Per train category the lowest restricted speed of the geometry, curve
    // and additional-parameter deviations.
    VSpeeds GetRestrictionSpeeds() const;

private:
    // The checked share of the kilometre: the checked length, less the
    // excluded stretches, over the kilometre's length; 0 for a kilometre
    // whose end is not beyond its begin.
    double GetCheckedShare() const;

    int32_t km_ = 0;
    double absBegin_ = 0;
    double absEnd_ = 0;
    VInterval checked_;
    std::vector<VInterval> excluded_;
    VMVKmData data_;
    std::wstring administration_;
};
