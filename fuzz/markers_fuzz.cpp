// The coordinate correction binding any list of measured markers against
// any a-priori markers on a way of 100 km. Whatever the coordinates (NaN,
// infinities, markers at one place, markers far off the way), an a-priori
// marker binds at most once, the window holds no more points than markers
// bound, no point of the window moves the ride by more than the way's
// length, and the correction in force keeps every usable coordinate a
// number.
//
// Input: one byte of options (bit 0 NO_CORRECTION_DELAY, bit 1
// NO_ALL_MARKERS), the minimum and the maximum of the window (a byte each;
// maximum 0: no limit), then records of 24 bytes: a byte of kind (bit 0 a
// measured marker, else a-priori; bit 1 the database list, else the
// passport), a byte of marker type (1 to 8 by its low bits), 2 bytes unused,
// the id (32 bits), the coordinate (double), latitude and longitude (floats,
// radians).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/importedparameter.h"
#include "calclib/options/detectoptions.h"
#include "fuzz_support.h"

using fuzz_support::Require;

namespace markers_fuzz {

constexpr size_t kRecordBytes = 24;

const VDetectOptions& Options(int bits)
{
    static const std::vector<VDetectOptions> sets = [] {
        std::vector<VDetectOptions> s(4);
        for (int b = 0; b < 4; ++b) {
            s[b].GetOption(L"NO_CORRECTION_DELAY").SetValue((b & 1) ? L"Да" : L"Нет");
            s[b].GetOption(L"NO_ALL_MARKERS").SetValue((b & 2) ? L"Да" : L"Нет");
        }
        return s;
    }();
    return sets[bits & 3];
}

}  // namespace markers_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace markers_fuzz;
    fuzz_support::KeepLogSmall();
    if (size < 3)
        return 0;
    const VDetectOptions& options = Options(data[0]);
    const uint64_t minimum = data[1];
    const uint64_t maximum = data[2] == 0 ? VCoordCorrection::kNoLimit : data[2];

    constexpr double kWayLength = 100000.0;
    VAprinfo aprinfo(1);
    aprinfo.absCoordEnd = kWayLength;
    std::vector<VMarker> measured;
    size_t apriori = 0;
    for (size_t at = 3; at + kRecordBytes <= size; at += kRecordBytes) {
        const uint8_t kind = data[at];
        const int32_t type = 1 + (data[at + 1] & 7);
        int32_t id = 0;
        double x = 0;
        float latitude = 0, longitude = 0;
        std::memcpy(&id, data + at + 4, 4);
        std::memcpy(&x, data + at + 8, 8);
        std::memcpy(&latitude, data + at + 16, 4);
        std::memcpy(&longitude, data + at + 20, 4);
        const VMarker marker(-1, x, id, type, latitude, longitude, VTime::Zero(), L"");
        if (kind & 1) {
            measured.push_back(marker);
        } else {
            (kind & 2 ? aprinfo.markers : aprinfo.markers_passport).markers.push_back(marker);
            ++apriori;
        }
    }

    VCoordCorrection correction;
    correction.Init(aprinfo, minimum, maximum);
    size_t offered = 0;
    for (const VMarker& m : measured) {
        correction.BindMarkers(m, options);
        ++offered;
        Require(correction.GetWindow().size() <= offered, "no more window points than markers offered");
        Require(correction.GetMessageCount() <= apriori, "an a-priori marker binds at most once");
        for (const auto& point : correction.GetWindow())
            Require(std::fabs(point.y) <= kWayLength, "no binding moves the ride by more than the way's length");
        if (correction.HasBindings() && IsUsableCoordinate(m.abscoord))
            Require(std::isfinite(correction.Correct(m.abscoord)), "a corrected coordinate is a number");
    }
    correction.FinishFit();
    for (const VMarker& m : measured)
        if (correction.HasBindings() && IsUsableCoordinate(m.abscoord))
            Require(std::isfinite(correction.Correct(m.abscoord)), "a corrected coordinate is a number");
    return 0;
}
