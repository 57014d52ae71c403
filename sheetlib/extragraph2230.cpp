/*
 * Builds a fixed page of paired left and right rail rows for gauge, gauge difference, cant,
 * inclination, wear and gaps, and fills its lists one kilometre at a time. Nothing is chosen at
 * construction: every area, axes and list is made, and the options decide only which lists DrawKm
 * fills. The constructor runs areas, axes, providers and elements in that order, because the
 * elements get the axes and lists as shared pointers. ClearData empties those same objects in
 * place, and GetList, GetArea and GetAxes look them up by enum or by name.
 */
#include "sheetlib/extragraph2230.h"

#include <stdexcept>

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
#include "sheetlib/headerprovider.h"

namespace {

// The rows are narrower than the page so that the group names stand in a
// column of their own right of the rail names.
constexpr double kRowWidth = 98;
// A group area spans the full width and the height of its two rows. Example: cantGroupArea_ runs
// from 21 to 33, over cantRightArea_ (21 to 27) and cantLeftArea_ (27 to 33).
constexpr double kGroupWidth = 100;

}  // namespace

VMVExtraGraph2230::VMVExtraGraph2230(const std::wstring& outputFolder, const std::wstring& tempFolder,
                                     const std::wstring& fileBase, VSheetEnvironment environment)
    : VMVExtraSheet(outputFolder, tempFolder, fileBase, std::move(environment), kExtra2230SheetNames,
                    kExtra2230SheetPolicy)
{
    BuildAreas();
    BuildAxes();
    BuildProviders();
    BuildElements();
    Layout();
    SetScaleX(GetOptions().GetScale());
}

VMVExtraGraph2230::~VMVExtraGraph2230() = default;

void VMVExtraGraph2230::BuildAreas()
{
    // All areas are made in one loop, so none is null and GetArea finds every one of its seventeen
    // keys.
    for (auto* area : {&kmArea, &gaugeArea_, &diffArea_,
                       &cantLeftArea_, &cantRightArea_, &cantGroupArea_, &inclinationLeftArea_,
                       &inclinationRightArea_, &inclinationGroupArea_, &wearLeftArea_, &wearRightArea_,
                       &wearGroupArea_, &gapLeftArea_, &gapRightArea_, &gapGroupArea_, &eventArea, &overlayArea})
        *area = std::make_shared<VArea>();
    // In each pair the right rail's row is the upper one.
    AddSizer(kmArea, 0, 0, kRowWidth, 5);
    // Rows stack without gaps: 5+10=15, 15+6=21, then rows of 6 to 51+6=57, and the gap rows of 8
    // up to 65+8=73. The events start at 74.
    AddSizer(gaugeArea_, 0, 5, kRowWidth, 10);
    AddSizer(diffArea_, 0, 15, kRowWidth, 6);
    AddSizer(cantRightArea_, 0, 21, kRowWidth, 6);
    AddSizer(cantLeftArea_, 0, 27, kRowWidth, 6);
    AddSizer(cantGroupArea_, 0, 21, kGroupWidth, 12);
    AddSizer(inclinationRightArea_, 0, 33, kRowWidth, 6);
    AddSizer(inclinationLeftArea_, 0, 39, kRowWidth, 6);
    AddSizer(inclinationGroupArea_, 0, 33, kGroupWidth, 12);
    AddSizer(wearRightArea_, 0, 45, kRowWidth, 6);
    AddSizer(wearLeftArea_, 0, 51, kRowWidth, 6);
    AddSizer(wearGroupArea_, 0, 45, kGroupWidth, 12);
    AddSizer(gapRightArea_, 0, 57, kRowWidth, 8);
    AddSizer(gapLeftArea_, 0, 65, kRowWidth, 8);
    AddSizer(gapGroupArea_, 0, 57, kGroupWidth, 16);
    AddSizer(eventArea, 0, 74, kRowWidth, 26);
    AddSizer(overlayArea, 0, 5, kRowWidth, 69);
}

void VMVExtraGraph2230::BuildAxes()
{
    // Only kmAxes1 of the kilometre strip is made here, and GetAxes has no "K2" or "K3" key.
    kmAxes1 = AddScaledAxes(kmArea, 1, 0, 40);
    gaugeAxes_ = AddScaledAxes(gaugeArea_, 30, 1520, 50);
    diffAxes_ = AddScaledAxes(diffArea_, 30, 0, 50);
    // Cant and inclination axes of both rails are made alike, so the same four constant lines
    // below fit each of them.
    cantLeftAxes_ = AddScaledAxes(cantLeftArea_, 10, 5, 50);
    cantRightAxes_ = AddScaledAxes(cantRightArea_, 10, 5, 50);
    inclinationLeftAxes_ = AddScaledAxes(inclinationLeftArea_, 10, 5, 50);
    inclinationRightAxes_ = AddScaledAxes(inclinationRightArea_, 10, 5, 50);
    wearLeftAxes_ = AddScaledAxes(wearLeftArea_, 15, 0, 100);
    wearRightAxes_ = AddScaledAxes(wearRightArea_, 15, 0, 100);
    gapLeftAxes_ = AddScaledAxes(gapLeftArea_, 25, 0, 100);
    gapRightAxes_ = AddScaledAxes(gapRightArea_, 25, 0, 100);
    // The events and the overlay: the scale alone, the rest as made.
    eventAxes = AddScaledAxes(eventArea, 1, 0, 50);
    overlayAxes = AddScaledAxes(overlayArea, 1, 0, 50);
}

void VMVExtraGraph2230::BuildProviders()
{
    // Every list is made whatever the options, so DrawKm and ClearData need no null checks.
    CreateStripProviders();
    for (auto* list : {&gauge_, &gaugeDifference_, &cantLeft_, &cantRight_, &inclinationLeft_, &inclinationRight_,
                       &wearLeft_, &wearRight_})
        *list = std::make_shared<VVectorData>();
    gapsLeft_ = std::make_shared<VDequeData>();
    gapsRight_ = std::make_shared<VDequeData>();
    gaugeOversteps_ = std::make_shared<VMVOverstepData>();
}

void VMVExtraGraph2230::BuildElements()
{
    using namespace extra_sheet;
    const auto graphs = FindLayer(L"Graphs");

    // 1-25: the page, its texts, the frames and the names of the rows.
    AddPageElements();
    // The rail rows take the short side names, and each pair's name goes on the group area
    // spanning both rows.
    const std::pair<const std::shared_ptr<VArea>*, const wchar_t*> names[] = {
        {&kmArea, L"Км"},
        {&gaugeArea_, L"Шаблон"},
        {&diffArea_, L"Отжатия"},
        {&cantLeftArea_, L"Лев."},
        {&cantRightArea_, L"Прав."},
        {&cantGroupArea_, L"Подуклонка"},
        {&inclinationLeftArea_, L"Лев."},
        {&inclinationRightArea_, L"Прав."},
        {&inclinationGroupArea_, L"НакПовКат"},
        {&wearLeftArea_, L"Лев."},
        {&wearRightArea_, L"Прав."},
        {&wearGroupArea_, L"Износ"},
        {&gapLeftArea_, L"Лев."},
        {&gapRightArea_, L"Прав."},
        {&gapGroupArea_, L"Зазор"}};
    for (const auto& [area, label] : names)
        AddAreaName(*area, label);
    AddEventAreaElements();

    // 26-40: the kilometre strip.
    AddStripElements();

    // The constant lines. The cant and inclination lines stand at 5, 100/11
    // and 100/61, labelled "1/20", "1/12" and "1/60", as the rows are read.
    // 1520 first: where two labels would overprint, the later one gives way.
    for (double value : {1520.0, 1542.0, 1536.0, 1524.0, 1512.0})
        AddConstantLine(L"G", value, FormatAxisLabel(value), kDotted, kClipTopBottom);
    for (double value : {10.0, 5.0, 0.0, -5.0, -10.0})
        AddConstantLine(L"D", value, FormatAxisLabel(value), kDotted, kClipTopBottom);
    // The same four lines go on each cant and inclination axes. The zero line carries an empty
    // label.
    for (const wchar_t* axes : {L"CL", L"CR", L"NL", L"NR"}) {
        AddConstantLine(axes, 5, L"1/20", kDashed, kClipNone);
        AddConstantLine(axes, 100.0 / 11, L"1/12", kDotted, kClipNone);
        AddConstantLine(axes, 100.0 / 61, L"1/60", kDotted, kClipNone);
        AddConstantLine(axes, 0, L"", kDotted, kClipNone);
    }
    for (const wchar_t* axes : {L"WL", L"WR"}) {
        AddConstantLine(axes, 0, FormatAxisLabel(0), kDashed, kClipNone);
        for (double value : {8.0, 12.0, 15.0})
            AddConstantLine(axes, value, FormatAxisLabel(value), kDotted, kClipNone);
    }
    for (const wchar_t* axes : {L"ZL", L"ZR"}) {
        AddConstantLine(axes, 0, FormatAxisLabel(0), kDashed, kClipNone);
        for (double value : {25.0, 30.0, 35.0})
            AddConstantLine(axes, value, FormatAxisLabel(value), kDotted, kClipNone);
    }

    // 41-56: the graphs, the gaps, the gauge deviations, the events and the
    // overlay.
    const uint32_t corrupt = GetCorruptColour();
    const std::pair<const std::shared_ptr<VVectorData>*, const std::shared_ptr<VAxes>*> lines[] = {
        {&gauge_, &gaugeAxes_},
        {&gaugeDifference_, &diffAxes_},
        {&cantLeft_, &cantLeftAxes_},
        {&cantRight_, &cantRightAxes_},
        {&inclinationLeft_, &inclinationLeftAxes_},
        {&inclinationRight_, &inclinationRightAxes_},
        {&wearLeft_, &wearLeftAxes_},
        {&wearRight_, &wearRightAxes_}};
    // All eight line graphs share one style: black, the corrupt colour, side clipping and solid
    // lines with dashed flagged points.
    for (const auto& [data, axes] : lines)
        graphs->AddElement(
            std::make_shared<VLineGraph>(*data, *axes, kBlack, corrupt, 0.0, kClipSides, kSolid, kDashed));
    graphs->AddElement(
        std::make_shared<VStickGraph>(gapsLeft_, gapLeftAxes_, kBlack, kFlaggedGap, 0.0, kClipSides, true));
    graphs->AddElement(
        std::make_shared<VStickGraph>(gapsRight_, gapRightAxes_, kBlack, kFlaggedGap, 0.0, kClipSides, true));
    graphs->AddElement(
        std::make_shared<VKVLPOverstepElement>(gaugeOversteps_, gaugeAxes_, kRed, kFaintRed, 0.2, kClipSides));
    AddOverlayElements();
}

void VMVExtraGraph2230::DrawKm(const VMVKmData& km, const VSituation& situation)
{
    const size_t count = km.GetFrameCount();
    if (count == 0)
        return;
    // An empty kilometre has already returned, so BeginKm is called only for one with frames.
    BeginKm(km);

    // The point lists of the kilometre's options, in the order of the rows;
    // a list whose option is off stays empty.
    const VDetectOptions& options = GetOptions();
    const VPointExtractors& x = *extractors_;
    const bool width = options.UseWidth();
    const bool cantLeft = IsYes(L"USE_CANTING_LEFT_PPR");
    const bool cantRight = IsYes(L"USE_CANTING_RIGHT_PPR");
    const bool inclinationLeft = IsYes(L"USE_NPK_LEFT_PPR");
    const bool inclinationRight = IsYes(L"USE_NPK_RIGHT_PPR");
    const bool wearLeft = options.UseWearLeft();
    const bool wearRight = options.UseWearRight();
    // A list is reserved only when its option is on. gaugeDifference_ follows width, so without
    // width both gauge lists stay empty.
    const std::pair<bool, VVectorData*> reserved[] = {
        {width, gauge_.get()},         {width, gaugeDifference_.get()},
        {cantLeft, cantLeft_.get()},   {cantRight, cantRight_.get()},
        {inclinationLeft, inclinationLeft_.get()}, {inclinationRight, inclinationRight_.get()},
        {wearLeft, wearLeft_.get()},   {wearRight, wearRight_.get()}};
    for (const auto& [on, list] : reserved)
        if (on)
            list->Reserve(count);

    for (size_t i = 0; i < count; ++i) {
        const VMvParameter& frame = km.GetFrame(i);
        if (width) {
            gauge_->AddPoint(x.MakeWidthPointBySource(0, frame));
            gaugeDifference_->AddPoint(x.MakeDiffWidthPoint(0, frame));
        }
        // Each rail's list gets the point made with that rail's side argument: -1 for the left
        // lists, 1 for the right.
        if (cantLeft)
            cantLeft_->AddPoint(x.MakeCantingPoint(-1, frame));
        if (cantRight)
            cantRight_->AddPoint(x.MakeCantingPoint(1, frame));
        if (inclinationLeft)
            inclinationLeft_->AddPoint(x.MakeNpkPoint(-1, frame));
        if (inclinationRight)
            inclinationRight_->AddPoint(x.MakeNpkPoint(1, frame));
        if (wearLeft)
            wearLeft_->AddPoint(x.MakeWearPoint(-1, frame));
        if (wearRight)
            wearRight_->AddPoint(x.MakeWearPoint(1, frame));
        // Gaps are taken from every frame, whatever the options; a negative value is dropped and 0
        // is kept.
        if (const VPoint gap = x.MakeZazorPoint(-1, frame); gap.value >= 0)
            gapsLeft_->AddPoint(gap);
        if (const VPoint gap = x.MakeZazorPoint(1, frame); gap.value >= 0)
            gapsRight_->AddPoint(gap);
    }

    // A shown deviation of type 1 or 2 goes to both the gauge strip and the events. Otherwise,
    // group 2 or 4 sends it to the events only. Because of the else, a type 1 deviation in group 2
    // is added to eventData once, not twice.
    for (size_t i = 0; i < km.GetOverstepCount(); ++i) {
        const auto& overstep = km.GetOverstep(i);
        if (!overstep->IsShown())
            continue;
        if (overstep->IsType(1) || overstep->IsType(2)) {
            gaugeOversteps_->AddOverstep(overstep);
            eventData->AddOverstep(overstep);
        } else if (const int category = overstep->GetGroup(); category == 2 || category == 4) {
            eventData->AddOverstep(overstep);
        }
    }

    // Only eventData is sorted here, after FinishKm.
    FinishKm(km, situation);
    eventData->Sort();
}

// The lists are emptied in place, because the elements keep the pointers given to them in
// BuildElements.
void VMVExtraGraph2230::ClearData()
{
    ClearCommonData();
    for (const auto& list : {gauge_, gaugeDifference_, cantLeft_, cantRight_, inclinationLeft_, inclinationRight_,
                             wearLeft_, wearRight_})
        list->Clear();
    gapsLeft_->Clear();
    gapsRight_->Clear();
    gaugeOversteps_->Clear();
}

// The throw is reached only by a value outside the enum.
const VDataProvider& VMVExtraGraph2230::GetList(List list) const
{
    switch (list) {
    case List::Gauge: return *gauge_;
    case List::GaugeDifference: return *gaugeDifference_;
    case List::LeftCant: return *cantLeft_;
    case List::RightCant: return *cantRight_;
    case List::LeftInclination: return *inclinationLeft_;
    case List::RightInclination: return *inclinationRight_;
    case List::LeftWear: return *wearLeft_;
    case List::RightWear: return *wearRight_;
    case List::LeftGaps: return *gapsLeft_;
    case List::RightGaps: return *gapsRight_;
    case List::GaugeOversteps: return *gaugeOversteps_;
    }
    throw std::out_of_range("VMVExtraGraph2230::GetList");
}

// A linear, case-sensitive search for an exact name; an unknown name gives null.
std::shared_ptr<VArea> VMVExtraGraph2230::GetArea(const std::wstring& name) const
{
    const std::pair<const wchar_t*, std::shared_ptr<VArea>> areas[] = {
        {L"km", kmArea},
        {L"gauge", gaugeArea_},
        {L"diff", diffArea_},
        {L"cantLeft", cantLeftArea_},
        {L"cantRight", cantRightArea_},
        {L"cantGroup", cantGroupArea_},
        {L"inclinationLeft", inclinationLeftArea_},
        {L"inclinationRight", inclinationRightArea_},
        {L"inclinationGroup", inclinationGroupArea_},
        {L"wearLeft", wearLeftArea_},
        {L"wearRight", wearRightArea_},
        {L"wearGroup", wearGroupArea_},
        {L"gapLeft", gapLeftArea_},
        {L"gapRight", gapRightArea_},
        {L"gapGroup", gapGroupArea_},
        {L"events", eventArea},
        {L"overlay", overlayArea}};
    for (const auto& [key, area] : areas)
        if (name == key)
            return area;
    return nullptr;
}

// Thirteen keys. "K2", "K3" and any unknown name give null.
std::shared_ptr<VAxes> VMVExtraGraph2230::GetAxes(const std::wstring& name) const
{
    const std::pair<const wchar_t*, std::shared_ptr<VAxes>> axes[] = {
        {L"K1", kmAxes1},          {L"G", gaugeAxes_},        {L"D", diffAxes_},
        {L"CL", cantLeftAxes_},    {L"CR", cantRightAxes_},   {L"NL", inclinationLeftAxes_},
        {L"NR", inclinationRightAxes_}, {L"WL", wearLeftAxes_}, {L"WR", wearRightAxes_},
        {L"ZL", gapLeftAxes_},     {L"ZR", gapRightAxes_},    {L"EV", eventAxes},
        {L"OV", overlayAxes}};
    for (const auto& [key, value] : axes)
        if (name == key)
            return value;
    return nullptr;
}
