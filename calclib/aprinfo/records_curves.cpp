/*
 * Instantiates VAprinfoFields for the curve record and label types, then gives curves their checks
 * and derived values. A curve's labels must come in pairs sorted by coordinate. Its turning angle
 * is the stored one when nonzero; otherwise it is integrated from the labels. Clear returns plan
 * and level curves to an empty state.
 */
#include <cmath>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

template class VAprinfoFields<VAprinfoCrvLabel, VAprinfoBasicLabel>;
template class VAprinfoFields<VAprinfoPlanRadius, VAprinfoObjectBasis>;
template class VAprinfoFields<VAprinfoLevelRadius, VAprinfoObjectBasis>;
template class VAprinfoFields<VAprinfoBaseCurve, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoPlanCurve, VAprinfoBaseCurve>;
template class VAprinfoFields<VAprinfoLevelCurve, VAprinfoBaseCurve>;

// ---------------------------------------------------------- plan element

// ------------------------------------------------------------- base curve

std::wstring VAprinfoBaseCurve::CheckLabels() const
{
    // An empty label list passes both checks and yields an empty string, the no-error result;
    // equal neighbouring coordinates are allowed.
    if (labels.size() % 2 != 0)
        return L"Нечетное число меток на кривой";
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i - 1].coord > labels[i].coord)
            return L"Неверный порядок меток на кривой";
    return std::wstring();
}

// ------------------------------------------------------------- plan curve

double VAprinfoPlanCurve::GetAngle() const
{
    if (std::fabs(angle) > 0)
        return angle;
    double sum = 0.0;
    for (size_t i = 1; i < labels.size(); ++i) {
        // Trapezoid rule: each neighbouring pair adds the mean of its values times the coordinate
        // gap, e.g. values 2 and 4 over 10 units add 30. The sum is then divided by 50000 and
        // turned from radians into degrees.
        const float pair = labels[i - 1].value + labels[i].value;
        sum += static_cast<double>(pair) * 0.5 * (labels[i].coord - labels[i - 1].coord);
    }
    return sum / 50000.0 * 57.29577951308232;
}

void VAprinfoPlanCurve::Clear()
{
    base = end = 0.0;
    isThere = false;
    labels.clear();
    orientation = 0;
    latStart = latEnd = longStart = longEnd = 0.0;
    id = -1;
    angle = 0.0;
    radius.clear();
}

// ------------------------------------------------------------ level curve

void VAprinfoLevelCurve::Clear()
{
    base = end = 0.0;
    isThere = false;
    labels.clear();
    radius.clear();
}
