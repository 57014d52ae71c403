/*
 * Builds a fixed set of strips once, in the constructor, and then fills their point lists one
 * kilometre at a time. The constructor runs areas, axes, providers, elements, layout and scale in
 * that order. Elements are made with the shared pointers of the axes and lists, so those must
 * exist first, and the element set never changes afterwards. DrawKm appends a kilometre's frames
 * and deviations to the lists, and ClearData empties them in place so the elements keep seeing the
 * same objects. GetList, GetArea and GetAxes hand those objects out by enum or by name.
 */
#include "sheetlib/extragraph.h"

#include <stdexcept>

#include "baselib/exception.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/ridecontext.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/situation.h"
#include "grlib/containerdata.h"
#include "grlib/graphelements.h"
#include "grlib/linegraph.h"
#include "grlib/recordproviders.h"
#include "grlib/stripelements.h"
#include "sheetlib/glyphgraph.h"
#include "sheetlib/headerprovider.h"

namespace {

// A butt strap is drawn at this value on the gap strips.
constexpr double kButtStrapValue = -3;

}  // namespace

// A snapshot of the switches for one kilometre, read once before the frame loop so that every
// frame of that kilometre is treated alike.
struct VMVExtraGraph::KmOptions {
    bool acceleration = false;
    bool curvature = false;
    bool width = false;
    bool gaugeDifference = false;
    bool wear = false;
    bool gradient = false;
    bool magneticLeft = false;
    bool magneticRight = false;
    bool buttStrapLeft = false;
    bool buttStrapRight = false;
};

VMVExtraGraph::VMVExtraGraph(const std::wstring& outputFolder, const std::wstring& tempFolder,
                             const std::wstring& fileBase, VSheetEnvironment environment)
    : VMVExtraSheet(outputFolder, tempFolder, fileBase, std::move(environment), kExtraSheetNames, kExtraSheetPolicy)
{
    // Fixed for the life of the sheet: BuildAreas and BuildAxes make the gauge-difference strip
    // only when this is set. DrawKm reads showDiffWidth again for each kilometre.
    diffWidth_ = GetSettings().showDiffWidth;
    // Reads the base's environment_, not the parameter, which has already been moved into the
    // base.
    accelerationStrip_ = IsAccelerationMode(*environment_.situation);
    // Order matters, because BuildElements hands the elements the axes and lists made by the calls
    // before it.
    BuildAreas();
    BuildAxes();
    BuildProviders();
    BuildElements();
    Layout();
    SetScaleX(GetOptions().GetScale());
}

VMVExtraGraph::~VMVExtraGraph() = default;

bool VMVExtraGraph::IsAccelerationMode(const VTrackSituation& situation) const
{
    // The speed check is reached only when both options are "yes".
    return IsYes(L"APPLY_PLAN_PROFILE_OVERSTEPS") && IsYes(L"SHOW_ACCELERATION_HORIZONTAL_GRAPH") &&
           situation.HasSpeeds();
}

void VMVExtraGraph::BuildAreas()
{
    // Every area is made before any sizer is added. Without diffWidth_, diffArea_ stays null, and
    // GetArea then returns null for "diff".
    kmArea = std::make_shared<VArea>();
    planArea_ = std::make_shared<VArea>();
    gaugeArea_ = std::make_shared<VArea>();
    if (diffWidth_)
        diffArea_ = std::make_shared<VArea>();
    wearArea_ = std::make_shared<VArea>();
    gapLeftArea_ = std::make_shared<VArea>();
    gapRightArea_ = std::make_shared<VArea>();
    profileArea_ = std::make_shared<VArea>();
    anpArea_ = std::make_shared<VArea>();
    eventArea = std::make_shared<VArea>();
    overlayArea = std::make_shared<VArea>();

    // Under "ЦДИ-436/р" the right rail's gaps are the upper strip.
    const bool cdi = GetContext().settings.cdi436;
    // Example: with cdi436 on, upperGap is the right rail's area, at 41 (or 35), and lowerGap is
    // the left rail's, at 50 (or 45). Only the placement changes; each rail keeps its own axes and
    // lists.
    const auto& upperGap = cdi ? gapRightArea_ : gapLeftArea_;
    const auto& lowerGap = cdi ? gapLeftArea_ : gapRightArea_;
    AddSizer(kmArea, 0, 0, 100, 5);
    // Each strip begins where the one above ends: 5+9=14, 14+9=23 and so on to the profile at
    // 59+9=68, with the anp strip from 68 to 71. Without the diff strip the strips are 10 high,
    // running 5+10=15 up to 55+10=65.
    if (diffWidth_) {
        AddSizer(planArea_, 0, 5, 100, 9);
        AddSizer(gaugeArea_, 0, 14, 100, 9);
        AddSizer(diffArea_, 0, 23, 100, 9);
        AddSizer(wearArea_, 0, 32, 100, 9);
        AddSizer(upperGap, 0, 41, 100, 9);
        AddSizer(lowerGap, 0, 50, 100, 9);
        AddSizer(profileArea_, 0, 59, 100, 9);
        AddSizer(anpArea_, 0, 68, 100, 3);
    } else {
        AddSizer(planArea_, 0, 5, 100, 10);
        AddSizer(gaugeArea_, 0, 15, 100, 10);
        AddSizer(wearArea_, 0, 25, 100, 10);
        AddSizer(upperGap, 0, 35, 100, 10);
        AddSizer(lowerGap, 0, 45, 100, 10);
        AddSizer(profileArea_, 0, 55, 100, 10);
        // Directly below the profile strip, as in the other layout: without
        // a place of its own the strip's marks would land on the header.
        AddSizer(anpArea_, 0, 65, 100, 3);
    }
    AddSizer(eventArea, 0, 74, 100, 26);
    // The overlay spans all strips from 5 to 74, between the kilometre strip and the events.
    AddSizer(overlayArea, 0, 5, 100, 69);
}

void VMVExtraGraph::BuildAxes()
{
    const bool cdi = GetContext().settings.cdi436;
    kmAxes1 = AddScaledAxes(kmArea, 1, 0, 40);
    kmAxes2 = AddScaledAxes(kmArea, kWeldedRailScale, 0, 65);
    // The left thread's welded rails above the right one's, as the gap
    // strips, unless under ЦДИ.
    kmAxes2->SetReversedY(!cdi);
    kmAxes3 = AddScaledAxes(kmArea, 1, 0, 85);
    // Only one of accelerationAxes_ and planAxes_ is made, matching the strip name and graph
    // chosen in BuildElements. GetAxes returns null for the other key ("A" or "P").
    if (accelerationStrip_) {
        accelerationAxes_ = AddScaledAxes(planArea_, 0.7, 0, 50);
        accelerationAxes_->SetReversedY(cdi);
    } else {
        planAxes_ = AddScaledAxes(planArea_, 150, 0, 50);
        planAxes_->SetReversedY(cdi);
    }
    const std::wstring scale = GetOptionValue(L"SCALE");
    // Either extra scale gives the gauge axes 10 instead of 20; any other SCALE value keeps 20.
    const bool extraScale = scale == L"дополнительный 1" || scale == L"дополнительный 2";
    gaugeAxes_ = AddScaledAxes(gaugeArea_, extraScale ? 10 : 20, 1520, 75);
    // Made only together with its area. The "D" lines and the gauge-difference graph in
    // BuildElements sit under the same flag.
    if (diffWidth_)
        diffAxes_ = AddScaledAxes(diffArea_, 10, 0, 90);
    wearAxes_ = AddScaledAxes(wearArea_, 15, 0, 100);
    anpAxes_ = AddScaledAxes(anpArea_, 1, 0, 0);
    gapLeftAxes_ = AddScaledAxes(gapLeftArea_, 25, 0, 100);
    gapRightAxes_ = AddScaledAxes(gapRightArea_, 25, 0, 100);
    profileAxes_ = AddScaledAxes(profileArea_, 100, 0, 50);
    // The events and the overlay: the scale alone, the rest as made.
    eventAxes = AddScaledAxes(eventArea, 1, 0, 50);
    overlayAxes = AddScaledAxes(overlayArea, 1, 0, 50);
}

void VMVExtraGraph::BuildProviders()
{
    // Every list is made whatever the options or diffWidth_, so DrawKm and ClearData use them
    // without null checks.
    CreateStripProviders();
    for (auto* list : {&curvature_, &acceleration_, &gauge_, &gaugeDifference_, &wear_, &wearAboveBase_})
        *list = std::make_shared<VVectorData>();
    for (auto* list : {&gapsLeft_, &gapsRight_, &magneticGapsLeft_, &magneticGapsRight_})
        *list = std::make_shared<VDequeData>();
    profile_ = std::make_shared<VVectorData>();
    buttStrapsLeft_ = std::make_shared<VDequeData>();
    buttStrapsRight_ = std::make_shared<VDequeData>();
    wearOversteps_ = std::make_shared<VMVOverstepData>();
    anpOversteps_ = std::make_shared<VMVOverstepData>();
}

void VMVExtraGraph::BuildElements()
{
    using namespace extra_sheet;
    // Every graph element below goes into this layer. The line helper fixes the corrupt colour,
    // side clipping and solid style, and leaves data, axes, colour and the dash of flagged points
    // to each call.
    const auto graphs = FindLayer(L"Graphs");
    const uint32_t corrupt = GetCorruptColour();
    const auto line = [&](const std::shared_ptr<VDataProvider>& data, const std::shared_ptr<VAxes>& axes,
                          uint32_t colour, std::pair<double, double> flaggedDash) {
        graphs->AddElement(
            std::make_shared<VLineGraph>(data, axes, colour, corrupt, 0.0, kClipSides, kSolid, flaggedDash));
    };

    // 1-18: the page, its texts, the frames and the names of the strips.
    AddPageElements();
    AddAreaName(kmArea, L"Км");
    AddAreaName(planArea_, accelerationStrip_ ? L"Гор.уск." : L"План");
    AddAreaName(gaugeArea_, L"Шаблон");
    if (diffWidth_)
        AddAreaName(diffArea_, L"Отжатия");
    AddAreaName(wearArea_, L"Износ");
    AddAreaName(gapLeftArea_, L"Зазор лв.");
    AddAreaName(gapRightArea_, L"Зазор пр.");
    AddAreaName(profileArea_, L"Нер.проф.");
    AddEventAreaElements();

    // 19-36: the kilometre strip.
    AddStripElements();
    graphs->AddElement(std::make_shared<VKVLPWobElement>(wobLeftData, kmAxes2, true));
    graphs->AddElement(std::make_shared<VKVLPWobElement>(wobRightData, kmAxes2, true));
    graphs->AddElement(std::make_shared<VKVLPSubgradeElement>(subgradeData, kmAxes3));

    // 37-69: the graphs and their constant lines.
    AddConstantLine(L"W", 0, FormatAxisLabel(0), kDashed, kClipNone);
    AddConstantLine(L"W", 15, FormatAxisLabel(15), kDotted, kClipNone);
    AddConstantLine(L"W", 20, FormatAxisLabel(20), kDotted, kClipNone);
    line(wear_, wearAxes_, kBlack, kDashed);
    line(wearAboveBase_, wearAxes_, kFaintGrey, kDashed);
    // Chosen by the flag fixed at construction, not by DrawKm's test for each kilometre. Example:
    // with accelerationStrip_ set and SHOW_ACCELERATION_HORIZONTAL_GRAPH later turned off, DrawKm
    // fills curvature_, which no element here draws.
    if (accelerationStrip_) {
        line(acceleration_, accelerationAxes_, kBlack, kSolid);
        AddConstantLine(L"A", 0.2, FormatAxisLabel(0.2, 1), kDotted, kClipTopBottom);
        AddConstantLine(L"A", 0, FormatAxisLabel(0, 1), kDashed, kClipNone);
        AddConstantLine(L"A", -0.2, FormatAxisLabel(-0.2, 1), kDotted, kClipTopBottom);
    } else {
        line(curvature_, planAxes_, kBlack, kSolid);
        AddConstantLine(L"P", 50, FormatAxisLabel(50), kDotted, kClipTopBottom);
        AddConstantLine(L"P", 0, FormatAxisLabel(0), kDashed, kClipNone);
        AddConstantLine(L"P", -50, FormatAxisLabel(-50), kDotted, kClipTopBottom);
    }
    line(gauge_, gaugeAxes_, kBlack, kDashed);
    for (double value : {1540.0, 1530.0, 1520.0})
        AddConstantLine(L"G", value, FormatAxisLabel(value), kDotted, kClipTopBottom);
    if (diffWidth_) {
        line(gaugeDifference_, diffAxes_, kBlack, kDashed);
        for (double value : {0.0, 5.0, 10.0})
            AddConstantLine(L"D", value, FormatAxisLabel(value), kDotted, kClipTopBottom);
    }
    for (const wchar_t* axes : {L"ZL", L"ZR"}) {
        AddConstantLine(axes, 0, FormatAxisLabel(0), kDashed, kClipNone);
        for (double value : {25.0, 30.0, 35.0})
            AddConstantLine(axes, value, FormatAxisLabel(value), kDotted, kClipNone);
    }
    // A rail's gap sticks and magnetic marks share that rail's axes, so they stand in the same
    // strip wherever BuildAreas placed it.
    graphs->AddElement(std::make_shared<VStickGraph>(gapsLeft_, gapLeftAxes_, kBlack, kFlaggedGap, 0.0, kClipSides,
                                                     true));
    graphs->AddElement(std::make_shared<VStickGraph>(gapsRight_, gapRightAxes_, kBlack, kFlaggedGap, 0.0,
                                                     kClipSides, true));
    graphs->AddElement(std::make_shared<VXMarkGraph>(magneticGapsLeft_, gapLeftAxes_, kGreen, kGreen, 0.2, 1.0,
                                                     kMarkBelowBottom, true));
    graphs->AddElement(std::make_shared<VXMarkGraph>(magneticGapsRight_, gapRightAxes_, kGreen, kGreen, 0.2, 1.0,
                                                     kMarkBelowBottom, true));
    line(profile_, profileAxes_, kBlack, kDashed);
    for (double value : {-50.0, 0.0, 50.0})
        AddConstantLine(L"PR", value, FormatAxisLabel(value), kDotted, kClipTopBottom);

    // 70-78: butt straps, deviations, events and the overlay.
    graphs->AddElement(std::make_shared<VGlyphGraph<VButtStrapGlyph>>(gapLeftAxes_, buttStrapsLeft_, kBlack));
    graphs->AddElement(std::make_shared<VGlyphGraph<VButtStrapGlyph>>(gapRightAxes_, buttStrapsRight_, kBlack));
    graphs->AddElement(
        std::make_shared<VKVLPOverstepElement>(wearOversteps_, wearAxes_, kRed, kFaintRed, 0.2, kClipSides));
    graphs->AddElement(std::make_shared<VKVLPAnpElement>(anpOversteps_, anpAxes_));
    AddOverlayElements();
}

// gaugeDifference needs both the width option and showDiffWidth. wear is on when either rail's
// wear option is.
VMVExtraGraph::KmOptions VMVExtraGraph::ReadKmOptions(const VSituation& situation) const
{
    const VDetectOptions& options = GetOptions();
    KmOptions k;
    k.acceleration = IsAccelerationMode(situation);
    k.curvature = options.UseCurv();
    k.width = options.UseWidth();
    k.gaugeDifference = k.width && GetSettings().showDiffWidth;
    k.wear = options.UseWearLeft() || options.UseWearRight();
    k.gradient = IsYes(L"USE_GRADIENT");
    k.magneticLeft = options.UseMagZazorLeft();
    k.magneticRight = options.UseMagZazorRight();
    k.buttStrapLeft = options.UseButtStrapLeft();
    k.buttStrapRight = options.UseButtStrapRight();
    return k;
}

void VMVExtraGraph::DrawKm(const VMVKmData& km, const VSituation& situation)
{
    const size_t count = km.GetFrameCount();
    // An empty kilometre returns before BeginKm, so none of it is begun or finished.
    if (count == 0)
        return;
    const KmOptions k = ReadKmOptions(situation);
    BeginKm(km);

    // The acceleration list grows as it is filled.
    if (k.curvature)
        curvature_->Reserve(count);
    if (k.width)
        gauge_->Reserve(count);
    if (k.gaugeDifference)
        gaugeDifference_->Reserve(count);
    if (k.wear) {
        wear_->Reserve(count);
        wearAboveBase_->Reserve(count);
    }
    if (k.gradient)
        profile_->Reserve(count);

    const VPointExtractors& x = *extractors_;
    for (size_t i = 0; i < count; ++i) {
        const VMvParameter& frame = km.GetFrame(i);
        // Acceleration wins over curvature. With both on, each frame goes only to acceleration_,
        // and curvature_, though reserved, stays empty.
        if (k.acceleration)
            acceleration_->AddPoint(x.MakeAccelerationPoint(0, frame));
        else if (k.curvature)
            curvature_->AddPoint(x.MakeCurvatureFromRichPoint(0, frame));
        if (k.width) {
            gauge_->AddPoint(x.MakeWidthPointBySource(0, frame));
            if (k.gaugeDifference)
                gaugeDifference_->AddPoint(x.MakeDiffWidthPoint(0, frame));
        }
        if (k.wear) {
            wear_->AddPoint(x.MakeWearPoint(0, frame));
            wearAboveBase_->AddPoint(x.MakeWearAboveBasePoint(0, frame));
        }
        // Gaps are taken from every frame, whatever the options. A negative value is dropped, so a
        // gap of 0 is kept and one of -1 is not.
        if (const VPoint gap = x.MakeZazorPoint(-1, frame); gap.value >= 0)
            gapsLeft_->AddPoint(gap);
        if (const VPoint gap = x.MakeZazorPoint(1, frame); gap.value >= 0)
            gapsRight_->AddPoint(gap);
        const double coord = frame.correctedAbsCoord;
        // Magnetic gaps and butt straps are placed at the frame's correctedAbsCoord. The third
        // value is 1 for a corrupt reading and 0 otherwise; butt straps always get 0.
        if (k.magneticLeft && frame.magZazorLeft.value >= 0)
            magneticGapsLeft_->AddPoint(coord, frame.magZazorLeft.value, frame.magZazorLeft.corrupt ? 1 : 0);
        if (k.magneticRight && frame.magZazorRight.value >= 0)
            magneticGapsRight_->AddPoint(coord, frame.magZazorRight.value, frame.magZazorRight.corrupt ? 1 : 0);
        if (k.gradient)
            profile_->AddPoint(x.MakeProfilePoint(0, frame));
        if (k.buttStrapLeft && frame.marks[VMvParameter::kButtStrapLeftFlag])
            buttStrapsLeft_->AddPoint(coord, kButtStrapValue, 0);
        if (k.buttStrapRight && frame.marks[VMvParameter::kButtStrapRightFlag])
            buttStrapsRight_->AddPoint(coord, kButtStrapValue, 0);
    }

    // A shown deviation goes to the events if its type is in ExtraSheetEventTypes, and to at most
    // one strip list. Types 4, 20100 and 20101 are in that set, so a shown type 4 deviation lands
    // in both eventData and wearOversteps_, and a hidden one in neither.
    for (size_t i = 0; i < km.GetOverstepCount(); ++i) {
        const auto& overstep = km.GetOverstep(i);
        if (!overstep->IsShown())
            continue;
        const uint32_t type = overstep->GetType();
        if (ExtraSheetEventTypes.contains(type))
            eventData->AddOverstep(overstep);
        if (type == 4)
            wearOversteps_->AddOverstep(overstep);
        else if (type == 20100 || type == 20101)
            anpOversteps_->AddOverstep(overstep);
    }

    // FinishKm runs once all lists of the kilometre are filled; both event lists are sorted after
    // it.
    FinishKm(km, situation);
    eventData->Sort();
    eventData2->Sort();
}

// The lists are emptied in place rather than replaced. The elements hold the pointers given to
// them in BuildElements, so a new list would never be drawn.
void VMVExtraGraph::ClearData()
{
    ClearCommonData();
    for (const auto& list : {curvature_, acceleration_, gauge_, gaugeDifference_, wear_, wearAboveBase_, profile_})
        list->Clear();
    for (const auto& list :
         {gapsLeft_, gapsRight_, magneticGapsLeft_, magneticGapsRight_, buttStrapsLeft_, buttStrapsRight_})
        list->Clear();
    wearOversteps_->Clear();
    anpOversteps_->Clear();
}

// Every enumerator has a case, so the throw is reached only by a value outside the enum, such as
// static_cast<List>(99).
const VDataProvider& VMVExtraGraph::GetList(List list) const
{
    switch (list) {
    case List::Curvature: return *curvature_;
    case List::Acceleration: return *acceleration_;
    case List::Gauge: return *gauge_;
    case List::GaugeDifference: return *gaugeDifference_;
    case List::Wear: return *wear_;
    case List::WearAboveBase: return *wearAboveBase_;
    case List::LeftGaps: return *gapsLeft_;
    case List::RightGaps: return *gapsRight_;
    case List::LeftMagneticGaps: return *magneticGapsLeft_;
    case List::RightMagneticGaps: return *magneticGapsRight_;
    case List::Profile: return *profile_;
    case List::LeftButtStraps: return *buttStrapsLeft_;
    case List::RightButtStraps: return *buttStrapsRight_;
    case List::WearOversteps: return *wearOversteps_;
    case List::AnpOversteps: return *anpOversteps_;
    }
    throw std::out_of_range("VMVExtraGraph::GetList");
}

// A linear, case-sensitive search for an exact name. An unknown name and a key whose area was not
// made ("diff" without diffWidth_) both give null.
std::shared_ptr<VArea> VMVExtraGraph::GetArea(const std::wstring& name) const
{
    const std::pair<const wchar_t*, std::shared_ptr<VArea>> areas[] = {
        {L"km", kmArea},           {L"plan", planArea_},       {L"gauge", gaugeArea_},
        {L"diff", diffArea_},      {L"wear", wearArea_},       {L"gapLeft", gapLeftArea_},
        {L"gapRight", gapRightArea_}, {L"profile", profileArea_}, {L"anp", anpArea_},
        {L"events", eventArea},    {L"overlay", overlayArea}};
    for (const auto& [key, area] : areas)
        if (name == key)
            return area;
    return nullptr;
}

// The same search for axes. "A" or "P", whichever was not made, gives null, as does "D" without
// diffWidth_.
std::shared_ptr<VAxes> VMVExtraGraph::GetAxes(const std::wstring& name) const
{
    const std::pair<const wchar_t*, std::shared_ptr<VAxes>> axes[] = {
        {L"K1", kmAxes1},      {L"K2", kmAxes2},          {L"K3", kmAxes3},        {L"A", accelerationAxes_},
        {L"P", planAxes_},     {L"G", gaugeAxes_},        {L"D", diffAxes_},       {L"W", wearAxes_},
        {L"N", anpAxes_},      {L"ZL", gapLeftAxes_},     {L"ZR", gapRightAxes_},  {L"PR", profileAxes_},
        {L"EV", eventAxes},    {L"OV", overlayAxes}};
    for (const auto& [key, value] : axes)
        if (name == key)
            return value;
    return nullptr;
}
