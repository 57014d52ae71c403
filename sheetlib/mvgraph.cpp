/*
 * Implements the shared base of the kilometre sheets. The constructor checks the ride context,
 * makes the header, text and event providers, and sizes an A4 landscape page at 300 dpi. Layout
 * then places every sizer's area and the fixed header, page-number, summary and side areas in
 * whole pixels. Sheets call CreateCommonProviders once and ClearCommonData between kilometres.
 * File names join fileBase to the sheet's VSheetNames suffixes, and print and save decisions
 * compare an option's text with the kilometre's VPolicyFacts. Pages go to a page store made on
 * first use, and WriteSinglePdf hands that store the metadata and the page order.
 */
#include "sheetlib/mvgraph.h"

#include <algorithm>
#include <cmath>

#include "baselib/exception.h"
#include "baselib/filename.h"
#include "baselib/textformat.h"
#include "baselib/version.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/coordinatesdata.h"
#include "grlib/documents.h"
#include "grlib/graphelements.h"
#include "grlib/recordproviders.h"
#include "sheetlib/headerprovider.h"
#include "sheetlib/pagestore.h"

// Each row gives the single PDF's suffix, then the per-kilometre PDF, PNG and temporary-file
// patterns. In these patterns %1% takes the kilometre's postfix or text and %2% takes the number.
const VSheetNames kBaseSheetNames{L".pdf", L"_%1%_%2%.pdf", L"_%1%_%2%.png", L"T_%1%_%2%.tmp"};
const VSheetNames kGeometrySheetNames{L"_ГРК.pdf", L"_ГРК_%1%_(%2%).pdf", L"_ГРК_%1%_(%2%).png", L"G_%1%_%2%.tmp"};
const VSheetNames kExtraSheetNames{L"_ДОП_436р.pdf", L"_ДОП_436р_%1%_(%2%).pdf", L"_ДОП_436р_%1%_(%2%).png",
                                   L"X_%1%_%2%.tmp"};
const VSheetNames kExtra2230SheetNames{L"_ДОП_2230.pdf", L"_ДОП_2230_%1%_(%2%).pdf", L"_ДОП_2230_%1%_(%2%).png",
                                       L"E_%1%_%2%.tmp"};
// Fields in order: the print option key, the save option key, the deviation category
// GetPolicyFacts reads, and whether the degree-3 rule applies.
const VSheetPolicy kGeometrySheetPolicy{L"PRINT_POLICY_GEOMETRY", L"SAVE_POLICY_GEOMETRY", 1, true};
const VSheetPolicy kExtraSheetPolicy{L"PRINT_POLICY_EXTRA", L"SAVE_POLICY_EXTRA", 2, false};
const VSheetPolicy kExtra2230SheetPolicy{L"PRINT_POLICY_EXTRA_2330", L"SAVE_POLICY_EXTRA_2330", 2, false};

namespace {

// A4 landscape in centimetres, at 300 dpi.
constexpr double kPageWidthCm = 29.7;
constexpr double kPageHeightCm = 21.0;
constexpr double kDpi = 300;
// The margins of the graph field (the left one is 1.0 or 1.5).
constexpr double kTopMargin = 0.4;
constexpr double kBottomMargin = 0.1;
constexpr double kRightMargin = 1.5;
// The constant lines' labels stand right of their strips, at least this far
// apart (cm); one moved out beside another ends short of the frame of the
// strip's name 0.8 cm right of the strip.
constexpr double kLabelGap = 0.05;
constexpr double kLabelReach = 0.65;

}  // namespace

// The option text is compared exactly, so any value other than these four meets nothing. Because
// mark 0 means not assessed and 0 <= 3, an unassessed kilometre also meets the unsatisfactory
// policy.
bool IsPolicyMet(const std::wstring& value, const VPolicyFacts& facts, bool degree3Rule)
{
    if (value == L"все")
        return true;
    if (value == L"с неудовлетворительной оценкой")
        return facts.mark <= 3 || (degree3Rule && facts.category1Degree3);
    if (value == L"с отступлениями")
        return facts.categoryPoints != 0;
    if (value == L"с ограничениями скорости")
        return facts.categoryRestricts;
    return false;
}

// The degree-3 fact always counts category 1, whatever category the sheet judges by; the points
// and restriction facts use the sheet's own category.
VPolicyFacts GetPolicyFacts(const VMVKmData& km, int category)
{
    VPolicyFacts facts;
    facts.mark = km.GetMark();
    facts.categoryPoints = km.GetCategoryPoints(category);
    facts.categoryRestricts = km.HasOverstepsOfKind(category);
    facts.category1Degree3 = km.CountCategoryDegree(1, 3) != 0;
    return facts;
}

uint32_t MakeColour(uint32_t r, uint32_t g, uint32_t b)
{
    return MakeColour(r, g, b, 255);
}

uint32_t MakeColour(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    // Each channel is clamped before shifting, so it cannot spill into its neighbour:
    // MakeColour(300, 16, 0) gives 0xFF1000FF.
    return std::min(r, 255u) << 24 | std::min(g, 255u) << 16 | std::min(b, 255u) << 8 | std::min(a, 255u);
}

VMVGraph::VMVGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
                   VSheetEnvironment environment)
    : environment_(std::move(environment)), outputFolder(outputFolder), tempFolder(tempFolder), fileBase(fileBase)
{
    // Checked first because GetOptions, IsYes and the providers below dereference the context and
    // its options with no further checks.
    if (!environment_.context || !environment_.context->detectOptions)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // An empty clock function gives a default-constructed VTime.
    headerProvider = std::make_shared<VMVHeaderProvider>(environment_.clock ? environment_.clock() : VTime(),
                                                         environment_.settings.versionText);
    summaryText = std::make_shared<VUserTextProvider>();
    stageText = std::make_shared<VUserTextProvider>();
    eventData = std::make_shared<VMVEventInfoData>(environment_.context->settings.cp617);
    eventData2 = std::make_shared<VMVEventInfoData>(environment_.context->settings.cp617);
    lineData = std::make_shared<VDequeData>();
    // Starts at zero; GetPageNumber reads it.
    pageNumber = std::make_shared<uint64_t>(0);
    // The sheets' texts have one size whatever the tuning file holds; the
    // device carries it, so nothing process-wide is written.
    device_->baseFontSize = kSheetBaseFontSize;
    // The resolution is set before SetSize so the centimetre sizes convert at 300 dpi: 29.7 cm
    // comes to about 3508 pixels and 21.0 cm to about 2480.
    SetResolution(kDpi, kDpi);
    SetSize(device_->ToPixelsX(kPageWidthCm), device_->ToPixelsY(kPageHeightCm));
}

VMVGraph::~VMVGraph() = default;

const VDetectOptions& VMVGraph::GetOptions() const
{
    return *environment_.context->detectOptions;
}

std::wstring VMVGraph::GetOptionValue(const wchar_t* key) const
{
    return GetOptions().GetOption(key).GetValue();
}

bool VMVGraph::IsYes(const wchar_t* key) const
{
    return GetOptionValue(key) == L"Да";
}

void VMVGraph::AddSizer(const std::shared_ptr<VArea>& area, double x, double y, double w, double h)
{
    // Only records the placement. Layout applies each sizer against the margins and the page size,
    // so an area added after Layout is placed by the next Layout.
    auto sizer = std::make_shared<VAreaSizer>();
    sizer->area = area;
    sizer->relLeft = x;
    sizer->relTop = y;
    sizer->relWidth = w;
    sizer->relHeight = h;
    sizers.push_back(std::move(sizer));
}

std::shared_ptr<VAxes> VMVGraph::AddAxes(const std::shared_ptr<VArea>& area)
{
    // Every axes object is listed in axesList so that SetScaleX reaches it; the X direction
    // follows the tuning file's inverseXAxis.
    auto axes = std::make_shared<VAxes>(area, device_);
    axes->SetReversedX(environment_.settings.inverseXAxis);
    axesList.push_back(axes);
    return axes;
}

void VMVGraph::Layout()
{
    const VDrawingDevice& d = *device_;
    // The graph field's left margin, which also positions the header, summary and side areas.
    const double left = IsYes(L"LARGE_LEFT_MARGIN") ? 1.5 : 1.0;
    for (const auto& sizer : sizers)
        sizer->Apply(kTopMargin, left, kBottomMargin, kRightMargin, width_, height_, d);
    // Floored here, so that the area's own rounding keeps them.
    const auto place = [](const std::shared_ptr<VArea>& area, double x, double y, double w, double h) {
        if (!area)
            return;
        area->SetPosition(std::floor(x), std::floor(y));
        area->SetSize(std::floor(w), std::floor(h));
    };
    // The header spans the top margin between the left and right margins; at 1.0 cm that is
    // roughly 3508 − 118 − 177 ≈ 3212 pixels wide. The page number fills the corner above the
    // right margin.
    place(headerArea, d.ToPixelsX(left), 0, width_ - d.ToPixelsX(left) - d.ToPixelsX(kRightMargin),
          d.ToPixelsY(kTopMargin));
    place(pageNumberArea, width_ - d.ToPixelsX(kRightMargin), 0, d.ToPixelsX(kRightMargin), d.ToPixelsY(kTopMargin));
    // Both left strips are 0.7 cm wide and end 0.2 cm before the graph field, so with the 1.0 cm
    // margin they start 0.1 cm from the page edge. Below the top margin, the summary is 14.5 cm
    // high and the side area 18.5 cm.
    place(summaryArea, d.ToPixelsX(left - 0.7 - 0.2), d.ToPixelsY(kTopMargin), d.ToPixelsX(0.7), d.ToPixelsY(14.5));
    place(sideArea, d.ToPixelsX(left - 0.7 - 0.2), d.ToPixelsY(kTopMargin), d.ToPixelsX(0.7), d.ToPixelsY(18.5));
    // Runs after the sizers so the strips the labels stand beside are in their final places; the
    // gap and reach go in as pixels, about 6 and 77 at 300 dpi.
    PlaceConstantLineLabels(constantLineElements, d.ToPixelsX(kLabelGap), d.ToPixelsX(kLabelReach));
}

void VMVGraph::SetScaleX(double scale)
{
    for (const auto& axes : axesList)
        axes->SetScaleX(scale);
}

void VMVGraph::CreateCommonProviders()
{
    // Read once and passed to both switch providers and both section providers.
    const int sideCorrection = environment_.context->settings.switchSideCorrection;
    bridgeData = std::make_shared<VAprinfoBridgeData>();
    bridgeAreaData = std::make_shared<VAprinfoBridgeData>();
    tunnelData = std::make_shared<VAprinfoTunnelData>();
    tunnelAreaData = std::make_shared<VAprinfoTunnelData>();
    crossingData = std::make_shared<VAprinfoCrossingData>();
    chamferedJointData = std::make_shared<VAprinfoChamferedJointData>();
    // Iterates over the members' addresses so each assignment lands in the member itself, not in a
    // copy.
    for (auto* deque : {&passportStatusData, &spalaStatusData, &threadStatusData, &wobLeftData, &wobRightData})
        *deque = std::make_shared<VDequeData>();
    switchData = std::make_shared<VSwitchData>(sideCorrection);
    switchData2 = std::make_shared<VSwitchData>(sideCorrection);
    switchSectionData = std::make_shared<VSwitchSectionsData>(sideCorrection);
    switchSectionData2 = std::make_shared<VSwitchSectionsData>(sideCorrection);
    for (auto* deque : {&insulatedJointData, &waySectionData4, &subgradeData, &waySectionData1, &waySectionData2,
                        &waySectionData3, &markData2, &markData3, &rfidData, &markData})
        *deque = std::make_shared<VDequeData>();
}

void VMVGraph::ClearCommonData()
{
    // Copies of the shared pointers suffice because Clear acts on the shared object. The null
    // checks let this run before CreateCommonProviders has made them.
    for (const auto& bridge : {bridgeData, bridgeAreaData})
        if (bridge)
            bridge->Clear();
    for (const auto& tunnel : {tunnelData, tunnelAreaData})
        if (tunnel)
            tunnel->Clear();
    if (crossingData)
        crossingData->Clear();
    if (chamferedJointData)
        chamferedJointData->Clear();
    for (const auto& deque : {wobLeftData, wobRightData, subgradeData, passportStatusData, spalaStatusData,
                              threadStatusData})
        if (deque)
            deque->Clear();
    for (const auto& switches : {switchData, switchData2})
        if (switches)
            switches->Clear();
    for (const auto& sections : {switchSectionData, switchSectionData2})
        if (sections)
            sections->Clear();
    for (const auto& deque : {waySectionData4, waySectionData1, waySectionData2, waySectionData3, insulatedJointData,
                              rfidData, markData, markData2, markData3})
        if (deque)
            deque->Clear();
    // eventData, eventData2 and lineData are made in the constructor, so they need no null check.
    // eventData gets RemoveDrawn, while eventData2 is cleared.
    eventData->RemoveDrawn();
    eventData2->Clear();
    lineData->Clear();
}

void VMVGraph::ClearTexts()
{
    stageText->Clear();
    summaryText->Clear();
}

std::wstring VMVGraph::GetPdfName() const
{
    return fileBase + GetNames().pdf;
}

std::wstring VMVGraph::GetKmPdfName(uint64_t number, const std::wstring& postfix) const
{
    // The postfix is copied before MakeValidFileName rewrites it, leaving the caller's text
    // unchanged.
    std::wstring safe = postfix;
    MakeValidFileName(safe);
    // With kGeometrySheetNames, postfix "12" and number 5 give fileBase + "_ГРК_12_(5).pdf".
    return fileBase + FormatText(GetNames().kmPdf, {safe, number});
}

std::wstring VMVGraph::GetKmPngName(uint64_t number, const std::wstring& postfix) const
{
    std::wstring safe = postfix;
    MakeValidFileName(safe);
    return fileBase + FormatText(GetNames().kmPng, {safe, number});
}

std::wstring VMVGraph::GetTmpName(uint64_t number, const std::wstring& kmText) const
{
    // Unlike the other names, this one has no fileBase and uses the kilometre text as given: the
    // base's pattern with "7" and 3 gives "T_7_3.tmp".
    return FormatText(GetNames().tmp, {kmText, number});
}

bool VMVGraph::DecidePolicy(const wchar_t* key, const VMVKmData& km, const VSheetPolicy& policy) const
{
    // The option text under the key decides; the policy supplies the category and whether the
    // degree-3 rule applies.
    return IsPolicyMet(GetOptionValue(key), GetPolicyFacts(km, policy.category), policy.degree3Rule);
}

uint32_t VMVGraph::GetCorruptColour() const
{
    return IsYes(L"SHOW_CORRUPT_GRAPH") ? 0xFF000040u : 0u;
}

std::wstring VMVGraph::FormatAxisLabel(double x) const
{
    // Under the context's cdi436 setting a negative value prints without its sign: -12.4 gives
    // "12".
    return FormatText(L"%.0f", {environment_.context->settings.cdi436 ? std::fabs(x) : x});
}

std::wstring VMVGraph::FormatAxisLabel(double x, int precision) const
{
    // A negative precision is taken as 0. Precision 2 builds "%.2f", so 3.14159 gives "3.14".
    const std::wstring format = L"%." + std::to_wstring(std::max(precision, 0)) + L"f";
    return FormatText(format, {environment_.context->settings.cdi436 ? std::fabs(x) : x});
}

VPdfMetadata VMVGraph::GetMetadata() const
{
    // The width source is looked up for kmDirection; the other three keywords are the stored
    // option texts.
    const VPointExtractors extractors(*environment_.context);
    return {{VPDFDocument::Title, L"ГД"},
            {VPDFDocument::Subject, sourceText},
            {VPDFDocument::Keywords,
             FormatText(L"ШК - %1% Износ - %2% Зазоры - %3% Кривые - %4%",
                        {extractors.GetWidthSourceText(kmDirection), GetOptionValue(L"WEAR_SOURCE"),
                         GetOptionValue(L"ZAZOR_SOURCE"), GetOptionValue(L"PASSPORT")})},
            {VPDFDocument::Creator, GetFullVersion()}};
}

void VMVGraph::ApplyMetadata(VPDFDocument& document) const
{
    for (const auto& [key, text] : GetMetadata())
        document.SetMetadata(key, text);
}

void VMVGraph::ShareRasters(const VMVGraph& other)
{
    ShareReusedSurface(other);
}

void VMVGraph::SetPageStore(std::unique_ptr<VSheetPageStore> store)
{
    // This must come before the first GetPageStore call, because that call otherwise makes the
    // disk store; a later call replaces the store in use.
    pageStore_ = std::move(store);
}

VSinglePdfSpec VMVGraph::GetSinglePdfSpec() const
{
    // Read when the disk store is made, so the output folder, fileBase and orientation option at
    // that moment fix the file.
    return VSinglePdfSpec{VFileName(outputFolder, GetPdfName()).GetPath(), width_, height_,
                          IsYes(L"PORTRAIT_ORIENTATION_SINGLE_PDF"), GetPointsPerPixel()};
}

double VMVGraph::GetPointsPerPixel() const
{
    // 72 points an inch over 2.54 cm gives points per centimetre, which is divided by the pixels
    // in a centimetre: at 300 dpi, 28.35 / 118.11 = 0.24, that is 72/300.
    return 72.0 / 2.54 / device_->ToPixelsX(1.0);
}

VSheetPageStore& VMVGraph::GetPageStore()
{
    // Made on first use from the spec as it stands then.
    if (!pageStore_)
        pageStore_ = std::make_unique<VDiskPageStore>(GetSinglePdfSpec());
    return *pageStore_;
}

bool VMVGraph::IsSinglePdfReversed() const
{
    const std::wstring sorting = GetOptionValue(L"PAGE_SORTING");
    // Reversal needs frameDirection to be 1 or -1 and one of these two sortings; the starting
    // value 0 or any other sorting text keeps the order.
    return (frameDirection == 1 && sorting == L"на убывание пикетажа") ||
           (frameDirection == -1 && sorting == L"на нарастание пикетажа");
}

void VMVGraph::WriteSinglePdf()
{
    // A repeated call is left to the store; the disk store returns at once once it has written.
    GetPageStore().Write(GetMetadata(), IsSinglePdfReversed());
}
