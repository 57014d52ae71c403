/*
 * Builds a fixed test sheet on VMVGraph. The constructor stacks the kilometre strip, overlay and
 * event areas, puts three axes on the strip and one on each other sized area, and fills six named
 * layers with elements bound to the shared providers. DrawKm pours one kilometre into those
 * providers and into the header and text providers, with optional test hooks around it. ClearData
 * empties the providers again between kilometres. Print and save decisions both go to DecidePolicy
 * with the policy row the sheet was given, and Provider and Area let tests reach providers and
 * areas by short names.
 */
#include "sheetlib/testing/testsheet.h"

#include <limits>
#include <stdexcept>

#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/coordinatesdata.h"
#include "grlib/decorationelements.h"
#include "grlib/graphelements.h"
#include "grlib/recordproviders.h"
#include "grlib/stripelements.h"
#include "grlib/stripevents.h"
#include "sheetlib/headerprovider.h"

namespace testing_support {

namespace {

constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kGrey = 0x808080FF;

}  // namespace

// names and policy bind to the header's const reference members, so the rows passed in (the
// geometry sheet's by default) must outlive the sheet.
VTestSheet::VTestSheet(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
                       VSheetEnvironment environment, const VSheetNames& names, const VSheetPolicy& policy,
                       double scale)
    : VMVGraph(outputFolder, tempFolder, fileBase, std::move(environment)), names_(names), policy_(policy)
{
    headerArea = std::make_shared<VArea>();
    pageNumberArea = std::make_shared<VArea>();
    summaryArea = std::make_shared<VArea>();
    sideArea = std::make_shared<VArea>();
    kmArea = std::make_shared<VArea>();
    overlayArea = std::make_shared<VArea>();
    eventArea = std::make_shared<VArea>();
    // The three sizers stack top to bottom without gaps: y 0 height 5, y 5 height 69, y 74 height
    // 26, which sums to 100. The header, page number, summary and side areas get no sizer here.
    AddSizer(kmArea, 0, 0, 100, 5);
    AddSizer(overlayArea, 0, 5, 100, 69);
    AddSizer(eventArea, 0, 74, 100, 26);
    Layout();
    kmAxes1 = AddAxes(kmArea);
    kmAxes2 = AddAxes(kmArea);
    kmAxes3 = AddAxes(kmArea);
    // All three strip axes share kmArea. Moving the second and third origins to 25 and 75, with
    // the first left at its default, puts elements drawn on kmAxes2 and kmAxes3 at different
    // vertical origins from those on kmAxes1.
    kmAxes2->SetOriginPosY(25);
    kmAxes3->SetOriginPosY(75);
    eventAxes = AddAxes(eventArea);
    overlayAxes = AddAxes(overlayArea);
    SetScaleX(scale);
    // This runs before any element is made, because each element below takes its provider's
    // shared_ptr when it is constructed.
    CreateCommonProviders();
    // environment was moved into the base, so the situation is read from environment_. Without a
    // situation there is no coordinates data, and the coordinates element below is skipped. The
    // interval runs from 0 to the largest double, with both end flags true.
    if (environment_.situation)
        coordinatesData = std::make_shared<VCoordinatesData>(
            environment_.situation->GetAprinfo(),
            VInterval(0, std::numeric_limits<double>::max(), true, true));

    // The layers are looked up again below by these exact literals, so a renamed layer must be
    // renamed at every FindLayer call.
    AddLayer(L"Background");
    AddLayer(L"Frames");
    AddLayer(L"Strip");
    AddLayer(L"Graphs");
    AddLayer(L"Events");
    AddLayer(L"Texts");
    FindLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xFFFFFFFF));
    // Each of the three sized areas gets a frame of width 0.2 on all sides. The unsized text areas
    // get none.
    for (const auto& area : {kmArea, overlayArea, eventArea})
        FindLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(area, device_, 0.2, VAreaFrameElement::All));

    const auto strip = FindLayer(L"Strip");
    if (coordinatesData)
        strip->AddElement(std::make_shared<VKVLPCoordinatesElement>(coordinatesData, kmAxes1, false));
    strip->AddElement(std::make_shared<VKVLPBridgeElement>(bridgeData, kmAxes2, kBlack));
    strip->AddElement(std::make_shared<VKVLPBridgeAreaElement>(bridgeAreaData, kmAxes2, kGrey));
    strip->AddElement(std::make_shared<VKVLPTunnelElement>(tunnelData, kmAxes2, kBlack));
    strip->AddElement(std::make_shared<VKVLPCrossingElement>(crossingData, kmAxes2, kBlack));
    strip->AddElement(std::make_shared<VKVLPChamferedJointElement>(chamferedJointData, kmAxes2, kBlack));
    strip->AddElement(std::make_shared<VKVLPSwitchesElement>(switchData2, kmAxes3, kBlack, kBlack, 0.2, 12));
    strip->AddElement(std::make_shared<VKVLPSwitchSectionsElement>(switchSectionData2, kmAxes3, kBlack, kBlack, 0.2, 12));
    strip->AddElement(std::make_shared<VKVLPInsulatedJointsElement>(insulatedJointData, kmAxes3, kBlack, kBlack, 0.2, 12));
    strip->AddElement(std::make_shared<VKVLPRFIDElement>(rfidData, kmAxes1, kBlack, kBlack, 0.2, 12));
    strip->AddElement(std::make_shared<VKVLPWobElement>(wobLeftData, kmAxes1, false));
    strip->AddElement(std::make_shared<VKVLPWobElement>(wobRightData, kmAxes1, false));
    strip->AddElement(std::make_shared<VKVLPSubgradeElement>(subgradeData, kmAxes1));
    strip->AddElement(std::make_shared<VKVLPPassportStatusElement>(passportStatusData, kmAxes2, 12));
    strip->AddElement(std::make_shared<VKVLPSpalaStatusElement>(spalaStatusData, kmAxes1, 12));
    strip->AddElement(std::make_shared<VKVLPThreadStatusElement>(threadStatusData, kmAxes3, 12));

    const auto graphs = FindLayer(L"Graphs");
    graphs->AddElement(std::make_shared<VWaySectionGraph>(waySectionData4, overlayAxes, kGrey, 0xE0E0E0FF, 0.1, false, false));
    graphs->AddElement(std::make_shared<VWaySectionGraph>(waySectionData1, overlayAxes, kGrey, 0xF0F0FFFF, 0.1, false, false));
    graphs->AddElement(std::make_shared<VWaySectionGraph>(waySectionData2, overlayAxes, kGrey, 0xFFF0F0FF, 0.1, false, false));
    graphs->AddElement(std::make_shared<VXLineGraph>(lineData, overlayAxes, std::pair{1.0, 1.0}, kGrey, 0.1, 15));
    graphs->AddElement(std::make_shared<VXMarkGraph>(markData, overlayAxes, kBlack, kBlack, 0.2, 3, 1, true));
    graphs->AddElement(std::make_shared<VXMarkGraph>(markData2, overlayAxes, kBlack, kBlack, 0.2, 3, 2, true));

    FindLayer(L"Events")->AddElement(std::make_shared<VKVLPEventElement>(eventData, eventAxes));
    FindLayer(L"Events")->AddElement(
        std::make_shared<VKVLPEventAreaName>(eventArea, device_, 0.2, GetContext().settings.cp617));
    const auto texts = FindLayer(L"Texts");
    // Each text element draws a provider that DrawKm fills: the header provider, the page number,
    // the summary text and the stage text.
    texts->AddElement(std::make_shared<VTextElement>(headerArea, device_, headerProvider));
    texts->AddElement(std::make_shared<VPageNumberElement>(pageNumberArea, device_, pageNumber));
    texts->AddElement(std::make_shared<VKVLPSummaryElement>(summaryArea, device_, summaryText));
    texts->AddElement(std::make_shared<VKVLPPeregonElement>(sideArea, device_, stageText));
}

void VTestSheet::DrawKm(const VMVKmData& km, const VSituation& situation)
{
    // The number is recorded before the hook runs, so a kilometre whose beforeDrawKm throws still
    // appears in drawnKms.
    drawnKms.push_back(km.GetKmNum());
    if (beforeDrawKm)
        beforeDrawKm(*this, km);
    // The header fields are overwritten for each kilometre, not accumulated. INSTRUCTION is read
    // from the options in force at this call.
    VMVHeaderProvider& header = GetHeader();
    header.instruction = GetOptionValue(L"INSTRUCTION");
    header.kmDirection = km.GetKmDirection();
    header.frameDirection = km.GetDirection();
    header.comment = km.GetComment();
    FillKmObjects(km, situation);
    // Every overstep of the kilometre is appended and the whole event list is then sorted once.
    // Any events still held from earlier kilometres are sorted together with the new ones.
    for (size_t i = 0; i < km.GetOverstepCount(); ++i)
        eventData->AddOverstep(km.GetOverstep(i));
    eventData->Sort();
    // Each kilometre adds two summary texts (number and mark) and one stage text (the title).
    summaryText->AddText(km.GetKmNumText());
    summaryText->AddText(km.GetMarkText());
    stageText->AddText(km.GetTitle());
    // This runs only after every provider has been filled, so the hook sees the finished state of
    // this kilometre.
    if (afterDrawKm)
        afterDrawKm(*this, km);
}

void VTestSheet::ClearData()
{
    ClearCommonData();
    markData2->Clear();
    markData3->Clear();
}

bool VTestSheet::IsPrintRequired(const VMVKmData& km) const
{
    // Print and save share DecidePolicy and differ only in which key of the policy row they pass.
    return DecidePolicy(policy_.printKey, km, policy_);
}

bool VTestSheet::IsSaveRequired(const VMVKmData& km) const
{
    return DecidePolicy(policy_.saveKey, km, policy_);
}

VDequeData& VTestSheet::Provider(const std::wstring& name) const
{
    // The table holds pointers to the shared_ptr members, so a lookup dereferences whatever
    // provider the member holds at call time. The sixteen names are compared exactly, in order.
    const std::pair<const wchar_t*, const std::shared_ptr<VDequeData>*> table[] = {
        {L"passport", &passportStatusData}, {L"spala", &spalaStatusData}, {L"thread", &threadStatusData},
        {L"wobLeft", &wobLeftData},         {L"wobRight", &wobRightData}, {L"subgrade", &subgradeData},
        {L"rfid", &rfidData},               {L"mark", &markData},         {L"joints", &insulatedJointData},
        {L"section1", &waySectionData1},    {L"section2", &waySectionData2}, {L"section3", &waySectionData3},
        {L"section4", &waySectionData4},    {L"mark2", &markData2},       {L"mark3", &markData3},
        {L"lines", &lineData}};
    for (const auto& [key, provider] : table)
        if (name == key)
            return **provider;
    // An unknown name throws std::out_of_range instead of returning a reference.
    throw std::out_of_range("no provider");
}

std::shared_ptr<VArea> VTestSheet::Area(const std::wstring& name) const
{
    // Unlike Provider, this table copies the seven area pointers. The name "strip" maps to kmArea,
    // and a miss throws std::out_of_range.
    const std::pair<const wchar_t*, std::shared_ptr<VArea>> table[] = {
        {L"strip", kmArea},     {L"overlay", overlayArea},      {L"events", eventArea}, {L"header", headerArea},
        {L"page", pageNumberArea}, {L"summary", summaryArea}, {L"side", sideArea}};
    for (const auto& [key, area] : table)
        if (name == key)
            return area;
    throw std::out_of_range("no area");
}

}  // namespace testing_support
