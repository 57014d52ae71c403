#pragma once

// What the two sheets of additional parameters (by instruction 436 and by
// 2230) share: their six layers, the page's frames and texts, the kilometre
// strip, the event marks and statuses over the graphs, the constant lines,
// the header's fields and the stage text of a kilometre, the events of the
// coordinate correction's messages, of the rail types and of the switch and
// joint corrections on the kilometre, the summary lines, the names of the
// files and the policies.
//
// Threads: the ride thread. The coordinate correction is shared with the
// binder: its count and every message are read under its mutex, one message
// per locking, so that the binder is never held up for a whole kilometre.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sheetlib/mvgraph.h"

class VAprinfoKmRecord;
class VPointExtractors;
struct VCoordCorrectionAccess;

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
// edge downwards.
inline constexpr int kMarkFromTop = 1;
inline constexpr int kMarkBelowBottom = 4;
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

class VMVExtraSheet : public VMVGraph {
public:
    ~VMVExtraSheet() override;

    bool IsPrintRequired(const VMVKmData& km) const override;
    bool IsSaveRequired(const VMVKmData& km) const override;
    // The constant lines in the order they were made.
    const std::vector<VSheetConstantLine>& GetConstantLines() const { return constantLines_; }
    // An axes of the sheet by its name; null when the sheet has not made it.
    virtual std::shared_ptr<VAxes> GetAxes(const std::wstring& name) const = 0;

protected:
    // The situation of the environment is required ("Object class VSituation
    // is not initialaized." without one): the sheets' coordinates come from
    // its a-priori data. Adds the six layers and the four fixed areas.
    VMVExtraSheet(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
                  VSheetEnvironment environment, const VSheetNames& names, const VSheetPolicy& policy);

    const VSheetNames& GetNames() const override { return names_; }

    // An axes on the area with its y scale (units per cm), the value at its
    // origin line and the line's place (percent of the height from the top).
    std::shared_ptr<VAxes> AddScaledAxes(const std::shared_ptr<VArea>& area, double scale, double origin,
                                         double position);
    // The coordinates over the situation's a-priori data and the common
    // providers.
    void CreateStripProviders();
    // The background, the header, the page number, the summary with its
    // frame, the side frame and the kilometre strip's frame.
    void AddPageElements();
    void AddAreaName(const std::shared_ptr<VArea>& area, const wchar_t* label);
    // The overlay's side frames, the stage text and the events' headings.
    void AddEventAreaElements();
    // The coordinates, a-priori objects, switches, side-track stretches,
    // joints, RFID tags and marks of the kilometre strip on K1.
    void AddStripElements();
    // The events, the event ticks over the overlay, the passport status and
    // the sleeper and thread statuses.
    void AddOverlayElements();
    void AddConstantLine(const std::wstring& axes, double value, const std::wstring& label,
                         std::pair<double, double> dash, int clip);
    // The instruction (as given) and the kilometre's directions and comment
    // in the header, and the stage text.
    void BeginKm(const VMVKmData& km);
    // The correction's messages, the annotations, the rail types (with
    // SHOW_RAILS_TYPE), the switch and joint corrections and the two summary
    // lines of the form of additional parameters.
    void FinishKm(const VMVKmData& km, const VSituation& situation);

    std::unique_ptr<VPointExtractors> extractors_;

private:
    const VSheetNames& names_;
    const VSheetPolicy& policy_;
    std::vector<VSheetConstantLine> constantLines_;
};
