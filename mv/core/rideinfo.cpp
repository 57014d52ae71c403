/*
 * Turns a frame's current values into the texts of the ride information panel and places its boxes
 * in a grid. MakeRideInfo fills the record from the frame. MakeRideInfoTexts formats the
 * kilometre, metre and speed, the norms, and the three speed lists. It blanks the temporary speeds
 * unless one of the first categories has a speed, and the third speeds unless passenger or freight
 * has one. GetRideInfoCells returns the grid cells of each box for the layout mode.
 */
#include "mv/core/rideinfo.h"

#include "calclib/intake/mvparameter.h"
#include "calclib/ridecontrol/positionanalyser.h"

namespace {

// The temporary speeds are shown when one of the first three categories
// of the shared list (passenger, freight, empty train) has a speed: a
// restriction of the high-speed categories alone is not the operator's.
constexpr int kTempSpeedCategories = 3;

// An asterisk marks a coordinate not yet corrected, so km 125 shows as "125*".
std::wstring Bound(std::wstring text, bool bound) { return bound ? text : text + L"*"; }

std::wstring Compact(const VSpeeds& speeds, bool shown) { return shown ? speeds.ToCompactString() : std::wstring(); }

bool HasFirstCategories(const VSpeeds& speeds)
{
    int taken = 0;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES) {
        // The counter is compared before the speed check, so the first three categories in list
        // order are examined and the fourth stops the loop.
        if (taken++ == kTempSpeedCategories)
            break;
        if (speeds.HasSpeed(k))
            return true;
    }
    return false;
}

}  // namespace

VMvRideInfo MakeRideInfo(const VMvParameter& frame)
{
    VMvRideInfo info;
    info.Fill(frame);
    return info;
}

std::array<std::wstring, 3> MakePositionTexts(const VPositionInfo& position)
{
    return {position.dirCode + L"-" + position.wayName + L" (" + position.dirName + L")", position.stationText,
            position.pchText + L" (" + position.pchName + L")"};
}

VRideInfoTexts MakeRideInfoTexts(const VMvRideInfo& info)
{
    VRideInfoTexts texts;
    texts.coordinate = {Bound(std::to_wstring(info.wayCoord.km), info.corrected),
                        Bound(FormatFixed(info.wayCoord.m, 0), info.corrected), FormatFixed(info.speed, 1)};
    texts.norms = {FormatFixed(info.widthNorm, 0), FormatFixed(info.levelNorm, 0), GetSpalaTypeText(info.spalaType)};
    // The order speeds are always shown; the other two lists give an empty text when their test
    // fails.
    texts.speeds = {info.orderSpeeds.ToCompactString(),
                    Compact(info.tempSpeeds, HasFirstCategories(info.tempSpeeds)),
                    Compact(info.thirdSpeeds, info.thirdSpeeds.HasPassOrFreight())};
    return texts;
}

VRideInfoCells GetRideInfoCells(int mode)
{
    VRideInfoCells cells;
    cells.position = {0, 0, 1, 3};
    // Mode 2 puts every box in row 0, at columns 3, 4, 5, 7 (two wide) and 9; any other mode uses
    // rows 1 and 2 below the position box.
    if (mode == 2) {
        cells.coordinate = {0, 3, 1, 1};
        cells.norms = {0, 4, 1, 1};
        cells.speeds = {0, 5, 1, 1};
        cells.printing = {0, 7, 1, 2};
        cells.decoding = {0, 9, 1, 1};
    } else {
        cells.coordinate = {1, 0, 1, 1};
        cells.norms = {1, 1, 1, 1};
        cells.speeds = {1, 2, 1, 1};
        cells.printing = {2, 0, 1, 2};
        cells.decoding = {2, 2, 1, 1};
    }
    return cells;
}
