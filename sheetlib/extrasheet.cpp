/*
 * Implements what the two sheets of additional parameters share: a base sheet that checks its
 * situation, makes the six layers and the four page areas, and offers building steps the concrete
 * sheet calls (scaled axes, strip providers, page, strip, overlay and event elements, constant
 * lines). While a kilometre is drawn, BeginKm fills the header and the stage text, and FinishKm
 * adds events and the summary lines. Free functions turn the coordinate correction's messages, the
 * rail types and the situation's joint and switch corrections into events. They keep only those
 * whose real coordinate falls on the kilometre being drawn. Print and save decisions go through
 * the policy passed to the constructor.
 */
#include "sheetlib/extrasheet.h"

#include <limits>
#include <mutex>

#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/situation/situation.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/pointextractors.h"
#include "grlib/containerdata.h"
#include "grlib/coordinatesdata.h"
#include "grlib/decorationelements.h"
#include "grlib/graphelements.h"
#include "grlib/recordproviders.h"
#include "grlib/stripelements.h"
#include "grlib/stripevents.h"
#include "grlib/yconstantdata.h"
#include "sheetlib/headerprovider.h"

namespace {

// The metre of the coordinate as the event's first text.
std::wstring MetreText(const VSituation& situation, double x)
{
    // GetRealCoord maps the absolute x to a kilometre and a metre. The metre, converted to double,
    // is printed with no decimals, so a metre of 347 prints as "347".
    return FormatText(L"%.0f", {double(situation.GetRealCoord(x).m)});
}

// Every event helper below filters with this test, so a kilometre's sheet shows only events whose
// real kilometre equals km.
bool IsOnKm(const VSituation& situation, double x, int32_t km)
{
    return situation.GetRealCoord(x).km == km;
}

}  // namespace

void FillStageText(VUserTextProvider& stage, const VMVKmData& km)
{
    // Only the first frame decides whether the whole kilometre is titled as a side track, so
    // GetFrame(0) needs at least one frame.
    if (km.GetFrame(0).sideway)
        stage.AddText(FormatText(L"%s [боковой путь]", {km.GetTitle()}));
    else
        stage.AddText(FormatText(L"%s Км: %d", {km.GetTitle(), km.GetKmNum()}));
}

void AddCorrectionMessages(VMVEventInfoData& events, const VCoordCorrectionAccess& access,
                           const VSituation& situation, int32_t km)
{
    // Without the correction object or its mutex nothing can be read under the lock, so no events
    // are added.
    if (!access.correction || !access.mutex)
        return;
    // The count is taken once under the lock. Messages the binder appends later are not read now;
    // a later call sees them, because each call scans from the first message.
    size_t count = 0;
    {
        std::lock_guard lock(*access.mutex);
        count = access.correction->GetMessageCount();
    }
    for (size_t i = 0; i < count; ++i) {
        std::pair<double, std::wstring> message;
        {
            // Each message takes its own short lock, so the binder can run between reads. For
            // example, if the count was read as 5 but the correction now holds 2, the check stops
            // the loop at i = 2.
            std::lock_guard lock(*access.mutex);
            // The binder only appends, but a new ride's correction may have
            // been emptied meanwhile.
            if (i >= access.correction->GetMessageCount())
                break;
            message = access.correction->GetMessage(i);
        }
        // The kilometre filter runs outside the lock, because it only touches the copied message
        // and the situation.
        if (IsOnKm(situation, message.first, km))
            events.AddEvent(message.first, MetreText(situation, message.first), message.second, 1);
    }
}

void AddRailTypeEvents(VMVEventInfoData& events, const VSituation& situation, const VAprinfoKmRecord& kmRecord,
                       int32_t km)
{
    // Rail-type records are selected between the kilometre record's base and end. A record
    // reaching past either edge yields only its boundary that lies on this kilometre. For example,
    // a type running from the previous kilometre into this one gives just its end event, of kind
    // 0.
    for (const VAprinfoRailRecord& record : situation.SelectRailTypes(kmRecord.base, kmRecord.end)) {
        const std::wstring text = FormatText(L"Тип рельсов: %s", {record.descr});
        if (IsOnKm(situation, record.base, km))
            events.AddEvent(record.base, MetreText(situation, record.base), text, 2);
        if (IsOnKm(situation, record.end, km))
            events.AddEvent(record.end, MetreText(situation, record.end), text, 0);
    }
}

void AddCorrectionEvents(VMVEventInfoData& events, const VSituation& situation, int32_t km)
{
    // Corrections are scanned by index on every kilometre; only those on this kilometre become
    // events of kind 1.
    for (size_t i = 0; i < situation.GetCorrectionCount(); ++i) {
        const VJointCorrectionEvent event = situation.GetCorrectionEvent(i);
        if (IsOnKm(situation, event.coord, km))
            events.AddEvent(event.coord, MetreText(situation, event.coord), event.text, 1);
    }
}

VMVExtraSheet::VMVExtraSheet(const std::wstring& outputFolder, const std::wstring& tempFolder,
                             const std::wstring& fileBase, VSheetEnvironment environment, const VSheetNames& names,
                             const VSheetPolicy& policy)
    : VMVGraph(outputFolder, tempFolder, fileBase, std::move(environment)), names_(names), policy_(policy)
{
    // Checked first, so the throw happens before extractors, layers or areas are made.
    // CreateStripProviders later dereferences the situation without checking.
    if (!environment_.situation)
        throw MakeRuntimeError(std::string("Object ") + VSituation::kClassName + " is not initialaized.", __FILE__,
                               __LINE__);
    extractors_ = std::make_unique<VPointExtractors>(GetContext());
    // The layers are made here by name; every Add method below finds its layer by the same string
    // through FindLayer.
    for (const wchar_t* layer : {L"Background", L"Summary", L"Frames", L"Graphs", L"Events", L"Debug"})
        AddLayer(layer);
    // Only these four areas are made here. kmArea, eventArea and overlayArea, which the Add
    // methods also use, are not created in this constructor.
    for (auto* area : {&headerArea, &summaryArea, &sideArea, &pageNumberArea})
        *area = std::make_shared<VArea>();
}

VMVExtraSheet::~VMVExtraSheet() = default;

bool VMVExtraSheet::IsPrintRequired(const VMVKmData& km) const
{
    // The policy is held by reference, so the object passed to the constructor has to outlive the
    // sheet.
    return DecidePolicy(policy_.printKey, km, policy_);
}

bool VMVExtraSheet::IsSaveRequired(const VMVKmData& km) const
{
    return DecidePolicy(policy_.saveKey, km, policy_);
}

// Example: scale 10, origin 1520 and position 75 put the value 1520 three quarters of the way down
// the area.
std::shared_ptr<VAxes> VMVExtraSheet::AddScaledAxes(const std::shared_ptr<VArea>& area, double scale, double origin,
                                                    double position)
{
    auto axes = AddAxes(area);
    axes->SetScaleY(scale);
    axes->SetOriginY(origin);
    axes->SetOriginPosY(position);
    return axes;
}

void VMVExtraSheet::CreateStripProviders()
{
    // The interval runs from 0 to the largest double, closed at both ends. AddStripElements hands
    // coordinatesData to its element, so this has to run before it.
    coordinatesData = std::make_shared<VCoordinatesData>(environment_.situation->GetAprinfo(),
                                                         VInterval(0, std::numeric_limits<double>::max(), true, true));
    CreateCommonProviders();
}

void VMVExtraSheet::AddPageElements()
{
    using namespace extra_sheet;
    const auto& device = GetDevice();
    const auto summary = FindLayer(L"Summary");
    // The background and the summary texts and frames go to separate layers, and the kilometre
    // strip's frame goes to Frames.
    FindLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(kWhite));
    summary->AddElement(std::make_shared<VTextElement>(headerArea, device, headerProvider));
    summary->AddElement(std::make_shared<VPageNumberElement>(pageNumberArea, device, pageNumber));
    summary->AddElement(std::make_shared<VKVLPSummaryElement>(summaryArea, device, summaryText));
    summary->AddElement(std::make_shared<VAreaFrameElement>(
        summaryArea, device, 0.0, VAreaFrameElement::Top | VAreaFrameElement::Bottom | VAreaFrameElement::Right));
    summary->AddElement(std::make_shared<VAreaFrameElement>(sideArea, device, 0.0, VAreaFrameElement::Left));
    FindLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(kmArea, device, 0.0, VAreaFrameElement::All));
}

void VMVExtraSheet::AddAreaName(const std::shared_ptr<VArea>& area, const wchar_t* label)
{
    FindLayer(L"Frames")->AddElement(std::make_shared<VKVLPAreaNameElement>(area, GetDevice(), label, 0.0));
}

void VMVExtraSheet::AddEventAreaElements()
{
    const auto& device = GetDevice();
    FindLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(
        overlayArea, device, 0.0, VAreaFrameElement::Left | VAreaFrameElement::Right));
    const auto events = FindLayer(L"Events");
    events->AddElement(std::make_shared<VKVLPPeregonElement>(eventArea, device, stageText));
    // The events' headings follow the ride's cp617 setting.
    events->AddElement(std::make_shared<VKVLPEventAreaName>(eventArea, device, 0.0, GetContext().settings.cp617));
}

void VMVExtraSheet::AddStripElements()
{
    using namespace extra_sheet;
    const auto graphs = FindLayer(L"Graphs");
    // Every strip element is drawn on the kilometre axes, so kmAxes1 must be set before this call.
    const auto& k1 = kmAxes1;
    graphs->AddElement(std::make_shared<VKVLPCoordinatesElement>(coordinatesData, k1, true));
    graphs->AddElement(std::make_shared<VKVLPBridgeAreaElement>(bridgeAreaData, k1, kGrey));
    graphs->AddElement(std::make_shared<VKVLPBridgeAreaElement>(tunnelAreaData, k1, kGrey));
    graphs->AddElement(std::make_shared<VKVLPBridgeElement>(bridgeData, k1, kBlack));
    graphs->AddElement(std::make_shared<VKVLPTunnelElement>(tunnelData, k1, kBlack));
    graphs->AddElement(std::make_shared<VKVLPCrossingElement>(crossingData, k1, kBlack));
    graphs->AddElement(std::make_shared<VKVLPChamferedJointElement>(chamferedJointData, k1, kBlue));
    graphs->AddElement(std::make_shared<VKVLPSwitchesElement>(switchData, k1, kBlack, kBlack, 0.2, kClipAll));
    graphs->AddElement(std::make_shared<VKVLPSwitchesElement>(switchData2, k1, kBlue, kBlue, 0.2, kClipAll));
    graphs->AddElement(
        std::make_shared<VKVLPSwitchSectionsElement>(switchSectionData, k1, kBlack, kBlack, 0.2, kClipAll));
    graphs->AddElement(
        std::make_shared<VKVLPSwitchSectionsElement>(switchSectionData2, k1, kBlue, kBlue, 0.2, kClipAll));
    graphs->AddElement(std::make_shared<VWaySectionGraph>(waySectionData4, k1, kBlack, kFaintBlack, 0.0, false, true));
    graphs->AddElement(
        std::make_shared<VKVLPInsulatedJointsElement>(insulatedJointData, k1, kBlue, kBlue, 0.2, kClipAll));
    graphs->AddElement(std::make_shared<VKVLPRFIDElement>(rfidData, k1, kBlack, kBlack, 0.2, kClipAll));
    graphs->AddElement(std::make_shared<VXMarkGraph>(markData, k1, kBlack, kBlack, 0.25, 1.0, kMarkFromTop, true));
}

void VMVExtraSheet::AddOverlayElements()
{
    using namespace extra_sheet;
    // The clip argument the event ticks are made with.
    constexpr int kEventLinesClip = 2;
    // Events go to the Events layer, and the ticks and statuses to Graphs. The passport status
    // spans the overlay, while the sleeper and thread statuses stay on the kilometre strip. By the
    // clip flags, 2 is the bottom edge.
    const auto graphs = FindLayer(L"Graphs");
    FindLayer(L"Events")->AddElement(std::make_shared<VKVLPEventElement>(eventData, eventAxes));
    graphs->AddElement(std::make_shared<VXLineGraph>(lineData, overlayAxes, kDotted, kBlack, 0.0, kEventLinesClip));
    graphs->AddElement(std::make_shared<VKVLPPassportStatusElement>(passportStatusData, overlayAxes, kClipAll));
    graphs->AddElement(std::make_shared<VKVLPSpalaStatusElement>(spalaStatusData, kmAxes1, kClipAll));
    graphs->AddElement(std::make_shared<VKVLPThreadStatusElement>(threadStatusData, kmAxes1, kClipAll));
}

void VMVExtraSheet::AddConstantLine(const std::wstring& axes, double value, const std::wstring& label,
                                    std::pair<double, double> dash, int clip)
{
    constexpr uint32_t kSecondColour = extra_sheet::kWhite;
    constexpr int kLabelRight = 2;
    // The axes are found by name through the sheet's own GetAxes. An unknown name throws a
    // null-pointer error before anything is added.
    const std::shared_ptr<VAxes> on = GetAxes(axes);
    if (!on)
        throw MakeNullPointerError(__FILE__, __LINE__);
    auto data = std::make_shared<VYConstantData>(on, value, label);
    auto element = std::make_shared<VConstantLineYElement>(data, on, dash, extra_sheet::kBlue, kSecondColour, 0.0,
                                                           clip, kLabelRight);
    // The element is kept in the Frames layer and in constantLineElements, and its description
    // goes to constantLines_. GetConstantLines therefore lists the lines in the order they were
    // made.
    FindLayer(L"Frames")->AddElement(element);
    constantLineElements.push_back(std::move(element));
    constantLines_.push_back(VSheetConstantLine{axes, value, label, dash, clip});
}

void VMVExtraSheet::BeginKm(const VMVKmData& km)
{
    VMVHeaderProvider& header = GetHeader();
    // Unlike the geometry sheet, nothing is appended to the INSTRUCTION option here.
    header.instruction = GetOptionValue(L"INSTRUCTION");
    header.kmDirection = km.GetKmDirection();
    header.frameDirection = km.GetDirection();
    header.comment = km.GetComment();
    FillStageText(*stageText, km);
}

void VMVExtraSheet::FinishKm(const VMVKmData& km, const VSituation& situation)
{
    const int32_t kmNumber = km.GetKmNum();
    // Correction messages come first, then the annotations, rail types and joint corrections, all
    // into eventData. The kilometre record from GetKm bounds the rail-type selection.
    AddCorrectionMessages(*eventData, GetContext().correction, situation, kmNumber);
    const VAprinfoKmRecord kmRecord = situation.GetKm(kmNumber);
    FillKmObjects(km, situation);
    if (GetSettings().showRailsType)
        AddRailTypeEvents(*eventData, situation, kmRecord, kmNumber);
    AddCorrectionEvents(*eventData, situation, kmNumber);
    summaryText->AddText(km.GetSpeedsText(situation));
    // The score text is asked in form 2, that of additional parameters; the geometry sheet passes
    // 1.
    summaryText->AddText(km.GetScoreText(2, situation));
}
