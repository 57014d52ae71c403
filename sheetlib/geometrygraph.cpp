/*
 * Builds and fills the geometry sheet: a kilometre strip, graph strips for left and right pit,
 * gauge, left and right alignment and level, an ANP row, the event area and an overlay across the
 * strips. The constructor reads the ЦДИ and cp617 settings and the SCALE option. It then makes
 * areas, axes, providers, elements and constant lines in that order, each step indexing the arrays
 * the earlier ones filled by the enums P, M, A and S. For every kilometre, DrawKm fills the
 * header, the stage text, the per-frame point lists, the oversteps and marks, the correction
 * events and the summary lines, then sorts the events. Tables of rows and type codes decide which
 * list, strip and colour each item gets.
 */
#include "sheetlib/geometrygraph.h"

#include <limits>
#include <optional>
#include <tuple>
#include <mutex>
#include <utility>

#include "baselib/exception.h"
#include "baselib/textformat.h"
#include "calclib/intake/coordcorrection.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/coordinatesdata.h"
#include "grlib/decorationelements.h"
#include "grlib/graphelements.h"
#include "grlib/linegraph.h"
#include "grlib/recordproviders.h"
#include "grlib/stripelements.h"
#include "grlib/stripevents.h"
#include "grlib/yconstantdata.h"
#include "sheetlib/headerprovider.h"

namespace {

using P = VGeometryPoints;
using M = VGeometryMarks;
using A = VGeometryAxes;
using S = VGeometryStrip;

// Colours are written as 0xRRGGBBAA. By their last byte, kPassportGreen is half-transparent and
// kSectionFill is a quarter opaque.
constexpr uint32_t kBlack = 0x000000FF;
constexpr uint32_t kBlue = 0x0000FFFF;
constexpr uint32_t kGrey = 0x808080FF;
constexpr uint32_t kOrange = 0xFFA500FF;
constexpr uint32_t kMagenta = 0xFF00FFFF;
constexpr uint32_t kPassportGreen = 0x00800080;
constexpr uint32_t kZeroLineBlue = 0x000080FF;
constexpr uint32_t kSectionFill = 0x00000040;

// Clip flags of the elements: 1 top, 2 bottom, 4 left, 8 right.
constexpr int kClipTopBottom = 3;
// The clip values are sums of the flags: 4 + 8 for the sides, all four for kClipAll.
constexpr int kClipLeftRight = 12;
constexpr int kClipAll = 15;

constexpr std::pair<double, double> kSolid{0, 0};
// Dash pairs are given as (on, off); the finer 0.25/1 pattern is written inline where it is used.
constexpr std::pair<double, double> kDotted{1, 1};

// The mark graph's positions: hanging from the top edge, standing on the
// bottom edge.
constexpr int kFromTop = 1;
constexpr int kFromBottom = 2;

// The strip each graph strip's axes and deviation list belong to.
constexpr A kStripAxes[] = {A::L, A::R, A::G, A::AL, A::AR, A::LV};

// When an element exists.
enum class When { Always, Cdi, CdiDeveloper, Developer, Cp617OrDeveloper };

// 0 "основной" (and any value that is none of the three), 1 "дополнительный
// 1", 2 "дополнительный 2".
int GetScaleIndex(const std::wstring& value)
{
    if (value == L"дополнительный 1")
        return 1;
    if (value == L"дополнительный 2")
        return 2;
    return 0;
}

// The line graphs of the sheet. A second colour of 1 stands for the corrupt
// colour of the options.
constexpr uint32_t kCorrupt = 1;
// One line graph: its element number, the point list it draws, its axes, its first colour, and the
// second colour and dash given to VLineGraph, plus the condition under which it exists.
struct VLineRow {
    int number;
    P list;
    A axes;
    uint32_t colour;
    uint32_t flaggedColour;
    std::pair<double, double> flaggedDash;
    When when;
};

// These are elements 30 to 36, which always exist. The measured zero lines have a fully
// transparent second colour, because their alpha byte is 0.
constexpr VLineRow kZeroLines[] = {
    {30, P::PassportLevelZero, A::LV, kPassportGreen, kPassportGreen, kSolid, When::Always},
    {31, P::PassportPlanZero, A::AL, kPassportGreen, kPassportGreen, kSolid, When::Always},
    {32, P::PassportPlanZero, A::AR, kPassportGreen, kPassportGreen, kSolid, When::Always},
    {33, P::PassportNorm, A::G, kPassportGreen, kPassportGreen, kSolid, When::Always},
    {34, P::PlanZero, A::AL, kZeroLineBlue, 0x00000000, kSolid, When::Always},
    {35, P::PlanZero, A::AR, kZeroLineBlue, 0x00000000, kSolid, When::Always},
    {36, P::LevelZero, A::LV, kZeroLineBlue, 0x00000000, kSolid, When::Always},
};

constexpr VLineRow kMeasuredLines[] = {
    {46, P::LeftPit, A::L, kBlack, kCorrupt, kDotted, When::Always},
    {47, P::RightPit, A::R, kBlack, kCorrupt, kDotted, When::Always},
    {48, P::Gauge, A::G, kBlack, kCorrupt, kDotted, When::Always},
    {49, P::LeftRich, A::AL, kBlack, kCorrupt, kDotted, When::Always},
    {50, P::RightRich, A::AR, kBlack, kCorrupt, kDotted, When::Always},
    {51, P::LeftRichSecond, A::AL, kOrange, kCorrupt, kDotted, When::Always},
    {52, P::RightRichSecond, A::AR, kOrange, kCorrupt, kDotted, When::Always},
    {53, P::Level, A::LV, kBlack, kCorrupt, kDotted, When::Always},
    {54, P::LevelOverstep, A::LV, kOrange, kCorrupt, kDotted, When::Always},
    {55, P::WearNorm, A::G, kMagenta, kMagenta, kSolid, When::Developer},
    {56, P::WideningNorm, A::G, kMagenta, kMagenta, kSolid, When::Developer},
    {57, P::NarrowingNorm, A::G, kMagenta, kMagenta, kSolid, When::Developer},
    {58, P::SymmetricPlanZero, A::AL, kMagenta, kMagenta, kSolid, When::Developer},
    {59, P::LeftRichFromZero, A::AL, kMagenta, kMagenta, kSolid, When::Developer},
    {60, P::RightRichFromZero, A::AR, kMagenta, kMagenta, kSolid, When::Developer},
    {61, P::LevelFromZero, A::LV, kMagenta, kMagenta, kSolid, When::Developer},
    {62, P::ComputedBoth, A::LV, kMagenta, kMagenta, kSolid, When::Developer},
    {63, P::ComputedLeft, A::LV, kMagenta, kMagenta, kSolid, When::Developer},
    {64, P::ComputedRight, A::LV, kMagenta, kMagenta, kSolid, When::Developer},
    {65, P::LevelGraphLeft, A::LV, kMagenta, kMagenta, kSolid, When::Developer},
    {66, P::LevelGraphRight, A::LV, kMagenta, kMagenta, kSolid, When::Developer},
};

// The strip a deviation of the type code goes to; the alignment codes go by
// the deviation's side. The flagged words of these codes (0x1000005 and the
// like) come here by their code.
enum class Route { None, LeftPit, RightPit, Gauge, Rich, Level };
// Example: code 13 routes to Rich, and FillOversteps then picks the left or right alignment strip
// by the deviation's side. Code 3 routes to None and only yields a GaugeTaper mark through
// StripMarkOf.
Route RouteOf(uint32_t code)
{
    switch (code) {
    case 5:
        return Route::LeftPit;
    case 6:
        return Route::RightPit;
    case 1:
    case 2:
        return Route::Gauge;
    case 13:
    case 14:
    case 92:
        return Route::Rich;
    case 9:
    case 11:
        return Route::Level;
    default:
        return Route::None;
    }
}

// The mark list a deviation of the type code adds a mark to.
std::optional<M> StripMarkOf(uint32_t code)
{
    // A code can both route to a strip and add a mark. A code in neither table only reaches the
    // event list, and only when its group qualifies.
    switch (code) {
    case 19:
    case 56:
    case 57:
        return M::Anp;
    case 20:
    case 58:
        return M::Psi;
    case 59:
        return M::Tap;
    case 3:
        return M::GaugeTaper;
    default:
        return std::nullopt;
    }
}

}  // namespace

// extractors_ is built in the initialiser list from the context, so it exists for every
// kilometre's FillFrames.
VMVGeometryGraph::VMVGeometryGraph(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                   const std::wstring& fileBase, VSheetEnvironment environment)
    : VMVGraph(outputFolder, tempFolder, fileBase, std::move(environment)),
      extractors_(std::make_unique<VPointExtractors>(GetContext()))
{
    const bool cdi = GetContext().settings.cdi436;
    const bool cp617 = GetContext().settings.cp617;
    const int scaleIndex = GetScaleIndex(GetOptionValue(L"SCALE"));

    for (const wchar_t* name : {L"Background", L"Summary", L"Frames", L"Graphs", L"Events", L"Debug"})
        AddLayer(name);
    // The order of these steps matters. Axes are made on the areas, elements hold axes and
    // providers, and Layout runs only after every sizer has been added.
    MakeAreas(cdi);
    MakeAxes(cdi, scaleIndex);
    MakeProviders();
    MakeElements(cdi, cp617, scaleIndex);
    Layout();
    // The x scale comes from the options' scale. The scale index only chooses the y scales and the
    // constant lines.
    SetScaleX(GetOptions().GetScale());
}

VMVGeometryGraph::~VMVGeometryGraph() = default;

void VMVGeometryGraph::MakeAreas(bool cdi)
{
    // The five page areas are made here, then one area per graph strip.
    for (auto* area : {&headerArea, &summaryArea, &sideArea, &pageNumberArea, &kmArea})
        *area = std::make_shared<VArea>();
    for (auto& area : stripAreas_)
        area = std::make_shared<VArea>();
    anpArea_ = std::make_shared<VArea>();
    eventArea = std::make_shared<VArea>();
    overlayArea = std::make_shared<VArea>();

    const auto strip = [&](S s) { return stripAreas_[size_t(s)]; };
    // Under ЦДИ the right rail's strips take the upper places.
    AddSizer(kmArea, 0, 0, 100, 5);
    AddSizer(strip(cdi ? S::RightPit : S::LeftPit), 0, 5, 100, 7);
    AddSizer(strip(cdi ? S::LeftPit : S::RightPit), 0, 12, 100, 7);
    AddSizer(strip(S::Gauge), 0, 19, 100, 12);
    AddSizer(strip(cdi ? S::RightRich : S::LeftRich), 0, 31, 100, 13);
    AddSizer(strip(cdi ? S::LeftRich : S::RightRich), 0, 44, 100, 13);
    AddSizer(strip(S::Level), 0, 57, 100, 17);
    // The ANP row, from 68 to 71, lies inside the lower part of the level strip. The overlay spans
    // 5 to 74, over every graph strip but not over the kilometre strip or the events.
    AddSizer(anpArea_, 0, 68, 100, 3);
    AddSizer(eventArea, 0, 74, 100, 26);
    AddSizer(overlayArea, 0, 5, 100, 69);
}

void VMVGeometryGraph::MakeAxes(bool cdi, int scaleIndex)
{
    const VDetectOptions& options = GetOptions();
    const double levelScale = options.GetExtraChannelScale();  // 20 / 10 / 10
    const double richScale = options.GetGeometryChannelScale();  // 40 / 20 / 20
    // The level strip uses 20 for "дополнительный 1" and 40 otherwise; MakeConstantLines pairs
    // these with lines at ±15 and ±30.
    const double crossScale = scaleIndex == 1 ? 20 : 40;
    struct Row {
        A id;
        std::shared_ptr<VArea> area;
        double scale;
        double origin;
        double originPos;
        bool inverted;
    };
    const auto strip = [&](S s) { return stripAreas_[size_t(s)]; };
    // Under ЦДИ the alignment and level axes are reversed, and the left and right alignment
    // origins swap between 25 % and 90 % of the height. The gauge's origin value 1520 sits at 75 %
    // of the height from the top.
    const Row rows[] = {
        {A::K1, kmArea, 1, 0, 40, false},
        // The welded rails of the left thread above the right one's, as the
        // rails' strips, unless under ЦДИ.
        {A::K2, kmArea, kWeldedRailScale, 0, 65, !cdi},
        {A::K3, kmArea, 1, 0, 85, false},
        {A::L, strip(S::LeftPit), levelScale, 0, 50, false},
        {A::R, strip(S::RightPit), levelScale, 0, 50, false},
        {A::G, strip(S::Gauge), levelScale, 1520, 75, false},
        {A::AL, strip(S::LeftRich), richScale, 0, cdi ? 25.0 : 90.0, cdi},
        {A::AR, strip(S::RightRich), richScale, 0, cdi ? 90.0 : 25.0, cdi},
        {A::LV, strip(S::Level), crossScale, 0, 25, cdi},
        {A::N, anpArea_, 1, 0, 0, false},
    };
    // axes_ is indexed by the A id. An id missing from both this table and the event and overlay
    // pair leaves its slot as it was.
    for (const Row& row : rows) {
        auto axes = AddAxes(row.area);
        axes->SetScaleY(row.scale);
        axes->SetOriginY(row.origin);
        axes->SetOriginPosY(row.originPos);
        axes->SetReversedY(row.inverted);
        axes_[size_t(row.id)] = axes;
    }
    // The event and overlay axes get scale 1 only; their origin and reversal keep their defaults.
    for (const auto& [id, area] : {std::pair{A::EV, eventArea}, std::pair{A::OV, overlayArea}}) {
        auto axes = AddAxes(area);
        axes->SetScaleY(1);
        axes_[size_t(id)] = axes;
    }
    // The base-class axes fields are set from the same array, so shared code draws on these axes.
    kmAxes1 = axes_[size_t(A::K1)];
    kmAxes2 = axes_[size_t(A::K2)];
    kmAxes3 = axes_[size_t(A::K3)];
    eventAxes = axes_[size_t(A::EV)];
    overlayAxes = axes_[size_t(A::OV)];
}

void VMVGeometryGraph::MakeProviders()
{
    // Without a situation coordinatesData stays null, and MakeElements then skips element 18.
    if (environment_.situation)
        coordinatesData = std::make_shared<VCoordinatesData>(
            environment_.situation->GetAprinfo(), VInterval(0, std::numeric_limits<double>::max(), true, true));
    CreateCommonProviders();
    // Every list slot gets an object at construction, even one the options will leave empty, so
    // the elements can hold it.
    for (auto& list : points_)
        list = std::make_shared<VVectorData>();
    for (auto& list : marks_)
        list = std::make_shared<VDequeData>();
    for (auto& list : oversteps_)
        list = std::make_shared<VMVOverstepData>();
}

void VMVGeometryGraph::MakeElements(bool cdi, bool cp617, int scaleIndex)
{
    const bool developer = environment_.settings.developerMode;
    // When::Always falls out of the switch and returns true.
    const auto holds = [&](When when) {
        switch (when) {
        case When::Cdi:
            return cdi;
        case When::CdiDeveloper:
            return cdi && developer;
        case When::Developer:
            return developer;
        case When::Cp617OrDeveloper:
            return cp617 || developer;
        case When::Always:
            break;
        }
        return true;
    };
    // Each added element's number is recorded in insertion order. A skipped element leaves a gap;
    // without developer mode, for example, 55 to 66 never appear.
    const auto add = [&](int number, const wchar_t* layer, std::shared_ptr<VElement> element) {
        FindLayer(layer)->AddElement(std::move(element));
        elementNumbers_.push_back(number);
    };
    const auto axes = [&](A id) { return axes_[size_t(id)]; };
    const auto strip = [&](S s) { return stripAreas_[size_t(s)]; };
    // The corrupt colour is read once here and given to every line row whose second colour is
    // kCorrupt.
    const uint32_t corrupt = GetCorruptColour();

    // The frame, the texts and the strip names.
    add(1, L"Background", std::make_shared<VBackgroundElement>(0xFFFFFFFF));
    add(2, L"Summary", std::make_shared<VTextElement>(headerArea, device_, headerProvider));
    add(3, L"Summary", std::make_shared<VPageNumberElement>(pageNumberArea, device_, pageNumber));
    add(4, L"Summary", std::make_shared<VKVLPSummaryElement>(summaryArea, device_, summaryText));
    using F = VAreaFrameElement;
    add(5, L"Summary", std::make_shared<F>(summaryArea, device_, 0, F::Top | F::Bottom | F::Right));
    add(6, L"Summary", std::make_shared<F>(sideArea, device_, 0, F::Left));
    add(7, L"Frames", std::make_shared<F>(kmArea, device_, 0, F::All));
    const std::pair<std::shared_ptr<VArea>, const wchar_t*> names[] = {
        {kmArea, L"Км"},
        {strip(S::LeftPit), L"Пр. лв."},
        {strip(S::RightPit), L"Пр. пр."},
        {strip(S::Gauge), L"Шаблон"},
        {strip(S::LeftRich), L"Рихтовка л."},
        {strip(S::RightRich), L"Рихтовка пр."},
        {strip(S::Level), L"Уровень"},
    };
    // The seven names get numbers 8 through 14, so the next fixed number is 15.
    int number = 8;
    for (const auto& [area, name] : names)
        add(number++, L"Frames", std::make_shared<VKVLPAreaNameElement>(area, device_, name, 0));
    add(15, L"Frames", std::make_shared<F>(overlayArea, device_, 0, F::Left | F::Right));
    add(16, L"Events", std::make_shared<VKVLPPeregonElement>(eventArea, device_, stageText));
    add(17, L"Events", std::make_shared<VKVLPEventAreaName>(eventArea, device_, 0, cp617));

    // The constant lines go to the Frames layer and take no element number.
    MakeConstantLines(scaleIndex);

    // The kilometre strip.
    if (coordinatesData)
        add(18, L"Graphs", std::make_shared<VKVLPCoordinatesElement>(coordinatesData, axes(A::K1), true));
    add(19, L"Graphs", std::make_shared<VKVLPBridgeAreaElement>(bridgeAreaData, axes(A::K1), kGrey));
    add(20, L"Graphs", std::make_shared<VKVLPBridgeAreaElement>(tunnelAreaData, axes(A::K1), kGrey));
    add(21, L"Graphs", std::make_shared<VKVLPBridgeElement>(bridgeData, axes(A::K1), kBlack));
    add(22, L"Graphs", std::make_shared<VKVLPTunnelElement>(tunnelData, axes(A::K1), kBlack));
    add(23, L"Graphs", std::make_shared<VKVLPCrossingElement>(crossingData, axes(A::K1), kBlack));
    add(24, L"Graphs", std::make_shared<VKVLPChamferedJointElement>(chamferedJointData, axes(A::K1), kBlue));
    add(25, L"Graphs", std::make_shared<VKVLPRFIDElement>(rfidData, axes(A::K1), kBlack, kBlack, 0.2, kClipAll));
    add(26, L"Graphs", std::make_shared<VXMarkGraph>(markData, axes(A::K1), kBlack, kBlack, 0.25, 1.0, kFromTop, true));
    add(27, L"Graphs", std::make_shared<VKVLPWobElement>(wobLeftData, axes(A::K2), true));
    add(28, L"Graphs", std::make_shared<VKVLPWobElement>(wobRightData, axes(A::K2), true));
    add(29, L"Graphs", std::make_shared<VKVLPSubgradeElement>(subgradeData, axes(A::K3)));

    // Example: row 46 has kCorrupt, so its second colour becomes the options' corrupt colour,
    // while row 34 keeps 0x00000000.
    const auto addLine = [&](const VLineRow& row) {
        if (!holds(row.when))
            return;
        const uint32_t flagged = row.flaggedColour == kCorrupt ? corrupt : row.flaggedColour;
        add(row.number, L"Graphs",
            std::make_shared<VLineGraph>(points_[size_t(row.list)], axes(row.axes), row.colour, flagged, 0,
                                         kClipLeftRight, kSolid, row.flaggedDash));
    };
    for (const VLineRow& row : kZeroLines)
        addLine(row);

    add(37, L"Graphs", std::make_shared<VKVLPSwitchesElement>(switchData, axes(A::K1), kBlack, kBlack, 0.2, kClipAll));
    add(38, L"Graphs", std::make_shared<VKVLPSwitchesElement>(switchData2, axes(A::K1), kBlue, kBlue, 0.2, kClipAll));
    add(39, L"Graphs",
        std::make_shared<VKVLPSwitchSectionsElement>(switchSectionData, axes(A::K1), kBlack, kBlack, 0.2, kClipAll));
    add(40, L"Graphs",
        std::make_shared<VKVLPSwitchSectionsElement>(switchSectionData2, axes(A::K1), kBlue, kBlue, 0.2, kClipAll));
    // Element 41 is made on the left and 42 on the right alignment strip only under ЦДИ. Element
    // 43 is made on gauge only under ЦДИ with developer mode, and 44 always on the kilometre
    // strip.
    const std::tuple<int, std::shared_ptr<VDequeData>, A, When> sections[] = {
        {41, waySectionData1, A::AL, When::Cdi},
        {42, waySectionData2, A::AR, When::Cdi},
        {43, waySectionData3, A::G, When::CdiDeveloper},
        {44, waySectionData4, A::K1, When::Always},
    };
    for (const auto& [n, data, id, when] : sections)
        if (holds(when))
            add(n, L"Graphs", std::make_shared<VWaySectionGraph>(data, axes(id), kBlack, kSectionFill, 0, false, true));
    add(45, L"Graphs",
        std::make_shared<VKVLPInsulatedJointsElement>(insulatedJointData, axes(A::K1), kBlue, kBlue, 0.2, kClipAll));

    for (const VLineRow& row : kMeasuredLines)
        addLine(row);

    // The rail gaps draw as marks of length 2 on the pit strips. The left switch marks stand on
    // the kilometre strip's bottom edge, and the right ones hang from its top.
    const std::tuple<int, std::shared_ptr<VDequeData>, A, double, int, When> markGraphs[] = {
        {67, marks_[size_t(M::ZazorLeft)], A::L, 2.0, kFromBottom, When::Developer},
        {68, marks_[size_t(M::ZazorRight)], A::R, 2.0, kFromBottom, When::Developer},
        {69, marks_[size_t(M::SwitchLeft)], A::K1, 1.0, kFromBottom, When::Cp617OrDeveloper},
        {70, marks_[size_t(M::SwitchRight)], A::K1, 1.0, kFromTop, When::Cp617OrDeveloper},
        {71, markData2, A::L, 1.0, kFromTop, When::Developer},
        {72, markData3, A::R, 1.0, kFromBottom, When::Developer},
    };
    for (const auto& [n, data, id, length, position, when] : markGraphs)
        if (holds(when))
            add(n, L"Graphs",
                std::make_shared<VXMarkGraph>(data, axes(id), kMagenta, kMagenta, 0.2, length, position, true));

    // Element numbers for these start at 73, one per strip. kStripAxes is indexed by the strip
    // number, so it must list each strip's axes in the order of VGeometryStrip.
    number = 73;
    for (size_t s = 0; s < size_t(S::Count); ++s)
        add(number++, L"Graphs",
            std::make_shared<VKVLPOverstepElement>(oversteps_[s], axes(kStripAxes[s]), 0xFF0000FF, 0xFF000040, 0.2,
                                                   kClipLeftRight));
    // The four mark lists that FillOversteps fills are all drawn on the ANP row's axes.
    add(79, L"Graphs", std::make_shared<VKVLPAnpElement>(marks_[size_t(M::Anp)], axes(A::N)));
    add(80, L"Graphs", std::make_shared<VKVLPPsiElement>(marks_[size_t(M::Psi)], axes(A::N)));
    add(81, L"Graphs", std::make_shared<VKVLPTapElement>(marks_[size_t(M::Tap)], axes(A::N)));
    add(82, L"Graphs", std::make_shared<VKVLPOtvodWidthElement>(marks_[size_t(M::GaugeTaper)], axes(A::N)));
    add(83, L"Events", std::make_shared<VKVLPEventElement>(eventData, axes(A::EV)));
    // The event ticks use the 0.25/1 dash and clip value 2, the bottom flag.
    add(84, L"Graphs", std::make_shared<VXLineGraph>(lineData, axes(A::OV), std::pair{0.25, 1.0}, kBlack, 0, 2));
    add(85, L"Graphs", std::make_shared<VKVLPPassportStatusElement>(passportStatusData, axes(A::OV), kClipAll));
    add(86, L"Graphs", std::make_shared<VKVLPSpalaStatusElement>(spalaStatusData, axes(A::K1), kClipAll));
    add(87, L"Graphs", std::make_shared<VKVLPThreadStatusElement>(threadStatusData, axes(A::K1), kClipAll));
}

void VMVGeometryGraph::MakeConstantLines(int scaleIndex)
{
    const auto fmt = [&](double v) { return FormatAxisLabel(v); };
    // The default clip, 3, combines the top and bottom flags.
    const auto line = [&](A id, double value, std::wstring label, int clip = kClipTopBottom) {
        constantLines_.push_back({id, value, std::move(label), clip});
    };
    // Scale index 0 gives pit lines at ±10, six labelled gauge lines plus an unlabelled one at
    // 1510, and alignment lines at 30 and -30. The other indexes halve the pit and alignment
    // spans.
    if (scaleIndex == 0) {
        for (A id : {A::L, A::R})
            for (double v : {10.0, 0.0, -10.0})
                line(id, v, fmt(v));
        for (double v : {1548.0, 1542.0, 1536.0, 1528.0, 1520.0, 1512.0})
            line(A::G, v, fmt(v));
        line(A::G, 1510, L"");
        line(A::AL, 30, fmt(30));
        line(A::AL, 0, fmt(0));
        // The right alignment's -30 line is labelled with its magnitude only.
        line(A::AR, -30, L"30");
        line(A::AR, 0, fmt(0));
    } else {
        for (A id : {A::L, A::R})
            for (double v : {5.0, 0.0, -5.0})
                line(id, v, fmt(v));
        for (double v : {1536.0, 1528.0, 1520.0})
            line(A::G, v, fmt(v));
        // Drawn with its label also where it lies below the gauge strip.
        line(A::G, 1512, fmt(1512), 0);
        line(A::AL, 15, fmt(15));
        line(A::AL, 0, fmt(0));
        line(A::AR, 0, fmt(0));
        line(A::AR, -15, L"15");
    }
    // Example: index 1 gives level lines at 15, 0 and -15, while index 0 or 2 gives 30, 0 and -30.
    // The negative line is again labelled with its magnitude.
    const double cross = scaleIndex == 1 ? 15 : 30;
    line(A::LV, cross, fmt(cross));
    line(A::LV, 0, fmt(0));
    line(A::LV, -cross, cross == 15 ? L"15" : L"30");

    const auto frames = FindLayer(L"Frames");
    // Lines at zero get kDotted, 1/1, and all others the 0.25/1 dash. Each element is also kept in
    // constantLineElements.
    for (const VGeometryConstantLine& c : constantLines_) {
        const auto& axes = axes_[size_t(c.axes)];
        auto element = std::make_shared<VConstantLineYElement>(
            std::make_shared<VYConstantData>(axes, c.value, c.label), axes, c.value == 0 ? kDotted : std::pair{0.25, 1.0},
            kBlue, 0xFFFFFFFF, 0, c.clip, 2);
        frames->AddElement(element);
        constantLineElements.push_back(std::move(element));
    }
}

void VMVGeometryGraph::DrawKm(const VMVKmData& km, const VSituation& situation)
{
    // A kilometre with no frames draws nothing; the stage text below reads GetFrame(0), which
    // needs a frame.
    if (km.GetFrameCount() == 0)
        return;
    const VRideSettings& settings = GetContext().settings;

    // The header's fields of the kilometre.
    VMVHeaderProvider& header = GetHeader();
    // Example: with cp617 and a maximum speed of 160, the instruction becomes the option's text
    // followed by "/2650р"; at exactly 140 nothing is appended.
    const bool fast = settings.cp617 && km.GetMaxSpeeds().GetMaxSpeed() > 140;
    header.instruction = GetOptionValue(L"INSTRUCTION") + (fast ? L"/2650р" : L"");
    header.kmDirection = km.GetKmDirection();
    header.frameDirection = km.GetDirection();
    header.comment = km.GetComment();

    stageText->AddText(km.GetFrame(0).sideway ? km.GetTitle() + L" [боковой путь]"
                                              : km.GetTitle() + L" Км: " + std::to_wstring(km.GetKmNum()));

    // The frame lists come first, then the oversteps, which also add events, and then the
    // correction messages, the objects and the joint corrections.
    FillFrames(km, situation);
    FillOversteps(km);
    AddCorrectionMessages(km, situation);
    FillKmObjects(km, situation);
    AddCorrectionEvents(km, situation);
    summaryText->AddText(km.GetSpeedsText(situation));
    summaryText->AddText(km.GetScoreText(1, situation));
    // Events arrive from several passes, so both event lists are sorted once every pass is done.
    eventData->Sort();
    eventData2->Sort();
}

void VMVGeometryGraph::FillFrames(const VMVKmData& km, const VSituation& situation)
{
    const bool cdi = GetContext().settings.cdi436;
    const bool developer = environment_.settings.developerMode;
    // The options are read again on every kilometre.
    const bool pitLeft = IsYes(L"USE_PIT_LEFT"), pitRight = IsYes(L"USE_PIT_RIGHT");
    const bool richLeft = IsYes(L"USE_RICH_LEFT"), richRight = IsYes(L"USE_RICH_RIGHT");
    const bool level = IsYes(L"USE_LEVEL");
    const bool width = GetOptions().UseWidth();
    const bool switchesLeft = IsYes(L"USE_SWITCHES_LEFT_PPR"), switchesRight = IsYes(L"USE_SWITCHES_RIGHT_PPR");

    // Each list that will be filled is reserved once for the kilometre; the
    // ЦДИ and developer lists only when they are filled at all.
    const std::pair<P, bool> reserved[] = {
        {P::LeftPit, pitLeft},
        {P::RightPit, pitRight},
        {P::Gauge, width},
        {P::LeftRich, richLeft},
        {P::RightRich, richRight},
        {P::LeftRichSecond, richLeft && cdi},
        {P::RightRichSecond, richRight && cdi},
        {P::Level, level},
        {P::LevelOverstep, level && cdi},
        {P::PlanZero, richLeft || richRight},
        {P::LevelZero, level},
        {P::PassportPlanZero, true},
        {P::PassportLevelZero, true},
        {P::PassportNorm, true},
        {P::WearNorm, developer},
        {P::WideningNorm, developer},
        {P::NarrowingNorm, developer},
        {P::SymmetricPlanZero, developer},
        {P::LeftRichFromZero, richLeft && developer},
        {P::RightRichFromZero, richRight && developer},
        {P::LevelFromZero, level && developer},
        {P::ComputedBoth, level && developer},
        {P::ComputedLeft, level && developer},
        {P::ComputedRight, level && developer},
        {P::LevelGraphLeft, level && developer},
        {P::LevelGraphRight, level && developer},
    };
    // Reserve only sets each chosen list's capacity to the frame count.
    const size_t n = km.GetFrameCount();
    for (const auto& [list, reserve] : reserved)
        if (reserve)
            points_[size_t(list)]->Reserve(n);

    const VPointExtractors& x = *extractors_;
    const auto list = [&](P p) -> VVectorData& { return *points_[size_t(p)]; };
    // The point's corrupt state becomes flag 1, or 0 when it is not corrupt.
    const auto add = [&](P p, const VPointValue& v) { list(p).AddPoint(v.coord, v.value, v.corrupt ? 1 : 0); };
    const auto addPoint = [&](P p, const VPoint& v) { list(p).AddPoint(v); };
    for (size_t i = 0; i < n; ++i) {
        const VMvParameter& frame = km.GetFrame(i);
        const double at = frame.correctedAbsCoord;
        add(P::LeftPit, x.MakePitValue(-1, frame));
        add(P::RightPit, x.MakePitValue(1, frame));
        add(P::Gauge, x.MakeWidthValueBySource(0, frame));
        add(P::LeftRich, x.MakeRichValue(-1, frame));
        add(P::RightRich, x.MakeRichValue(1, frame));
        add(P::Level, x.MakeLevelValue(0, frame));
        if (developer) {
            addPoint(P::LeftRichFromZero, x.MakeRichFromZeroPoint(-1, frame));
            addPoint(P::RightRichFromZero, x.MakeRichFromZeroPoint(1, frame));
            addPoint(P::LevelFromZero, x.MakeLevelFromZeroPoint(0, frame));
            // The three computed slot points, for both sides, the left and the right, are each
            // scaled by 30 before they are stored.
            for (const auto& [p, side] : {std::pair{P::ComputedBoth, 0}, {P::ComputedLeft, -1}, {P::ComputedRight, 1}}) {
                VPoint computed = x.MakeComputedSlotPoint(side, frame);
                computed.value *= 30;
                addPoint(p, computed);
            }
            addPoint(P::LevelGraphLeft, x.MakeLevelGraphPoint(-1, frame));
            addPoint(P::LevelGraphRight, x.MakeLevelGraphPoint(1, frame));
        }
        for (const auto& [side, m] : {std::pair{-1, M::ZazorLeft}, std::pair{1, M::ZazorRight}}) {
            const VPoint gap = x.MakeZazorPoint(side, frame);
            // A negative value is no gap.
            if (gap.value >= 0)
                marks_[size_t(m)]->AddPoint(gap.coord, gap.value, gap.corrupt ? 1 : 0);
        }
        // Flags 9 to 12 of the frame's marks: 9 and 11 are left and 10 and 12 right, labelled "x"
        // or "o". A mark is added only when its side's USE_SWITCHES option is on.
        static constexpr struct {
            size_t flag;
            bool left;
            const wchar_t* label;
        } kSwitchMarks[] = {{9, true, L"x"}, {10, false, L"x"}, {11, true, L"o"}, {12, false, L"o"}};
        for (const auto& mark : kSwitchMarks)
            if (frame.marks[mark.flag] && (mark.left ? switchesLeft : switchesRight))
                marks_[size_t(mark.left ? M::SwitchLeft : M::SwitchRight)]->AddPoint(at, 0, 0, 0, mark.label, 0);
        // The second alignment lists and the level overstep list are filled only under ЦДИ, as
        // their reservations assume.
        if (cdi) {
            addPoint(P::LeftRichSecond, x.MakeRichOverstepPoint(-1, frame));
            addPoint(P::RightRichSecond, x.MakeRichOverstepPoint(1, frame));
            add(P::LevelOverstep, x.MakeLevelOverstepValue(0, frame));
        }
        // The zero lines are taken from the situation at the frame's corrected coordinate.
        list(P::PlanZero).AddPoint(at, situation.GetPlanZeroLine(at), 0);
        list(P::LevelZero).AddPoint(at, situation.GetLevelZero(at), 0);
        if (developer) {
            // The wear norm is added to 1520, so a norm of 8 plots at 1528 on the gauge axes.
            list(P::WearNorm).AddPoint(at, situation.GetWearNorm(at) + 1520, 0);
            list(P::WideningNorm).AddPoint(at, situation.GetMaxNormWidth(at), 0);
            list(P::NarrowingNorm).AddPoint(at, situation.GetMinNormWidth(at), 0);
            list(P::SymmetricPlanZero).AddPoint(at, situation.GetSymmetricPlanZeroLine(at), 0);
        }
        list(P::PassportPlanZero).AddPoint(at, situation.GetPassportPlanZeroLine(at), 0);
        list(P::PassportLevelZero).AddPoint(at, situation.GetPassportLevelZero(at), 0);
        list(P::PassportNorm).AddPoint(at, situation.GetPassportNormWidth(at), 0);
    }
}

void VMVGeometryGraph::FillOversteps(const VMVKmData& km)
{
    for (size_t i = 0; i < km.GetOverstepCount(); ++i) {
        const auto& overstep = km.GetOverstep(i);
        // Deviations that are not shown add neither events nor marks.
        if (!overstep->IsShown())
            continue;
        const int category = overstep->GetGroup();
        // Only groups 1, 3 and 8 are listed as events, whatever strip the deviation goes to.
        if (category == 1 || category == 3 || category == 8)
            eventData->AddOverstep(overstep);
        const uint32_t code = overstep->GetType();
        std::optional<S> strip;
        switch (RouteOf(code)) {
        case Route::LeftPit:
            strip = S::LeftPit;
            break;
        case Route::RightPit:
            strip = S::RightPit;
            break;
        case Route::Gauge:
            strip = S::Gauge;
            break;
        case Route::Level:
            strip = S::Level;
            break;
        case Route::Rich:
            // A side other than -1 or 1 leaves the alignment deviation without a strip, though it
            // may still add a mark.
            if (overstep->GetSide() == -1)
                strip = S::LeftRich;
            else if (overstep->GetSide() == 1)
                strip = S::RightRich;
            break;
        case Route::None:
            break;
        }
        if (strip)
            oversteps_[size_t(*strip)]->AddOverstep(overstep);
        // The mark lies at the deviation's coordinate with value 0.
        if (const auto mark = StripMarkOf(code))
            marks_[size_t(*mark)]->AddPoint(overstep->GetCoord(), 0, 0);
    }
}

void VMVGeometryGraph::AddCorrectionMessages(const VMVKmData& km, const VSituation& situation)
{
    const VCoordCorrectionAccess& access = GetContext().correction;
    if (!access.correction || !access.mutex)
        return;
    // The count is read once under the lock, then each message under its own short lock, so the
    // binder can run between reads.
    size_t count = 0;
    {
        std::lock_guard lock(*access.mutex);
        count = access.correction->GetMessageCount();
    }
    for (size_t i = 0; i < count; ++i) {
        std::pair<double, std::wstring> message;
        {
            std::lock_guard lock(*access.mutex);
            message = access.correction->GetMessage(i);
        }
        // The message is kept only when its real kilometre is the drawn one; its metre is printed
        // with no decimals.
        const VWayCoord real = situation.GetRealCoord(message.first);
        if (real.km == km.GetKmNum())
            eventData->AddEvent(message.first, FormatText(L"%.0f", {double(real.m)}), message.second, 1);
    }
}

void VMVGeometryGraph::AddCorrectionEvents(const VMVKmData& km, const VSituation& situation)
{
    for (size_t i = 0; i < situation.GetCorrectionCount(); ++i) {
        const VJointCorrectionEvent event = situation.GetCorrectionEvent(i);
        const VWayCoord real = situation.GetRealCoord(event.coord);
        if (real.km == km.GetKmNum())
            eventData->AddEvent(event.coord, FormatText(L"%.0f", {double(real.m)}), event.text, 1);
    }
}

void VMVGeometryGraph::ClearData()
{
    // The common providers and every own point, mark and overstep list are emptied.
    ClearCommonData();
    for (const auto& list : points_)
        list->Clear();
    for (const auto& list : marks_)
        list->Clear();
    for (const auto& list : oversteps_)
        list->Clear();
}

bool VMVGeometryGraph::IsPrintRequired(const VMVKmData& km) const
{
    // This sheet uses the fixed geometry policy for both the print and the save decisions.
    return DecidePolicy(kGeometrySheetPolicy.printKey, km, kGeometrySheetPolicy);
}

bool VMVGeometryGraph::IsSaveRequired(const VMVKmData& km) const
{
    return DecidePolicy(kGeometrySheetPolicy.saveKey, km, kGeometrySheetPolicy);
}

const VVectorData& VMVGeometryGraph::GetPoints(VGeometryPoints list) const
{
    // at() throws std::out_of_range for an index past the array, rather than reading out of
    // bounds.
    return *points_.at(size_t(list));
}

const VDequeData& VMVGeometryGraph::GetMarks(VGeometryMarks list) const
{
    return *marks_.at(size_t(list));
}

const VMVOverstepData& VMVGeometryGraph::GetOversteps(VGeometryStrip strip) const
{
    return *oversteps_.at(size_t(strip));
}

const std::shared_ptr<VArea>& VMVGeometryGraph::GetStripArea(VGeometryStrip strip) const
{
    return stripAreas_.at(size_t(strip));
}

const std::shared_ptr<VAxes>& VMVGeometryGraph::GetAxes(VGeometryAxes axes) const
{
    return axes_.at(size_t(axes));
}
