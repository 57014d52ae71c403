#pragma once

// What the sheets of additional parameters write for a kilometre besides the
// common annotations: the header's fields of the kilometre, the stage text,
// and the events of the coordinate correction's messages, of the rail types
// and of the switch and joint corrections that lie on the kilometre.
//
// Threads: the ride thread. The coordinate correction is shared with the
// binder: its count and every message are read under its mutex, one message
// per locking, so that the binder is never held up for a whole kilometre.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "grlib/textprovider.h"

class VAxes;
class VConstantLineYElement;
class VMVEventInfoData;
class VMVHeaderProvider;
class VMVKmData;
class VSituation;
class VAprinfoKmRecord;
struct VCoordCorrectionAccess;

// The sheets need the track situation: "Object class VSituation is not
// initialaized." without one.
void RequireSituation(const VSituation* situation);
// The instruction as given (no suffix on these sheets) and the kilometre's
// directions and comment.
void FillKmHeader(VMVHeaderProvider& header, const std::wstring& instruction, const VMVKmData& km);
// "<title> [боковой путь]" when the first frame was ridden on a side track,
// else "<title> Км: <number>". The kilometre has frames.
void FillStageText(VUserTextProvider& stage, const VMVKmData& km);
// The messages of the correction on the kilometre, each an event of kind 1
// with its metre ("%0.0f") and its text. A correction that is not there (no
// object or no mutex) has none.
void AddCorrectionMessages(VMVEventInfoData& events, const VCoordCorrectionAccess& access,
                           const VSituation& situation, int32_t km);
// The rail types over the kilometre record, clipped to it: a begin on the
// kilometre is an event of kind 2, an end on it one of kind 0, both with the
// text "Тип рельсов: <type>".
void AddRailTypeEvents(VMVEventInfoData& events, const VSituation& situation, const VAprinfoKmRecord& kmRecord,
                       int32_t km);
// The situation's switch and joint corrections on the kilometre, kind 1.
void AddCorrectionEvents(VMVEventInfoData& events, const VSituation& situation, int32_t km);

// The colours (0xRRGGBBAA), clip flags (1 top, 2 bottom, 4 left, 8 right)
// and dash patterns (on, off in mm) the sheets of additional parameters
// draw with.
namespace extra_sheet {
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kBlack = 0x000000FF;
inline constexpr uint32_t kGrey = 0x808080FF;
inline constexpr uint32_t kBlue = 0x0000FFFF;
inline constexpr uint32_t kGreen = 0x008000FF;
inline constexpr uint32_t kRed = 0xFF0000FF;
inline constexpr uint32_t kFaintRed = 0xFF000040;
inline constexpr uint32_t kFaintBlack = 0x00000040;
inline constexpr uint32_t kFaintGrey = 0x80808080;
inline constexpr uint32_t kFlaggedGap = 0xFF000080;
inline constexpr int kClipAll = 15;
inline constexpr int kClipSides = 12;
inline constexpr int kClipTopBottom = 3;
inline constexpr int kClipNone = 0;
inline constexpr std::pair<double, double> kSolid{0, 0};
inline constexpr std::pair<double, double> kDashed{1, 1};
inline constexpr std::pair<double, double> kDotted{0.25, 1};
// The mark graphs' placements: from the top edge down, below the bottom
// edge downwards; the clip argument of the event lines.
inline constexpr int kMarkFromTop = 1;
inline constexpr int kMarkBelowBottom = 4;
inline constexpr int kEventLinesClip = 2;
}  // namespace extra_sheet

// A constant line of the sheets: blue, the second colour white, width 0,
// its label right of the area.
struct VSheetConstantLine {
    std::wstring axes;  // the name of its axes on the sheet
    double value = 0;
    std::wstring label;
    std::pair<double, double> dash;
    int clip = 0;
};
std::shared_ptr<VConstantLineYElement> MakeConstantLine(const std::shared_ptr<VAxes>& axes,
                                                        const VSheetConstantLine& line);
