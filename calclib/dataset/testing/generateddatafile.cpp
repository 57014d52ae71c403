/*
 * Fills a generated data set with one of every stored container kind and saves it as a ride file.
 * Float, unsigned, double and GPS parameters get smooth functions of the point index or
 * coordinate. Index lists, gap lists, side tracks, straight marks and control areas are spaced
 * from the point count and from GeneratedCurveStart, so they sit on the straights before the
 * curves the set already marks. Every container filled is marked changed; SaveGeneratedDataFile
 * then sets the way identification and saves.
 */
#include "calclib/dataset/testing/generateddatafile.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "baselib/datatree.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/datasetcodes.h"
#include "calclib/oversteps/corruptflags.h"
#include "calclib/oversteps/testing/storeddeviations.h"
#include "vztlib/paramtypes.h"

namespace testing_support {

namespace {

constexpr double kStep = 0.25;

}  // namespace

uint64_t GeneratedCurveStart(uint64_t k, uint64_t curves, uint64_t count)
{
    // The point count is split into equal shares, one per curve, and each curve starts a quarter
    // into its share: count 4000 and 4 curves give share 1000 and put curve 2 at 2250. curves must
    // be above zero.
    const uint64_t share = count / curves;
    return k * share + share / 4;
}

void AddStoredKinds(VDataSet& ds, const VStoredKinds& kinds)
{
    const VAbsCoordData& abs = ds.GetAbsCoord();
    const uint64_t count = abs.GetCount();

    const auto fill = [&](int32_t code, const auto& f) {
        VParameter& p = ds.GetParameter(code);
        p.Create(count, 0, 0.0f);
        for (uint64_t i = 0; i < count; ++i)
            p.GetItem(i) = static_cast<float>(f(i));
        p.ResetCaches();
        ds.MarkChanged(code);
    };
    for (const int32_t code : dataset_codes::kCorruptFloatCodes) {
        // Codes already loaded are kept; only the rest get code + sin(i / (50 + code)).
        if (ds.IsLoaded(code))
            continue;
        fill(code, [&](uint64_t i) { return code + std::sin(static_cast<double>(i) / (50.0 + code)); });
    }
    for (const int32_t code : {TEMP_LEFT, TEMP_RIGHT, RA_TEMP_LEFT, RA_TEMP_RIGHT, USK_VERT})
        fill(code, [&](uint64_t i) { return 20 + code * 0.01 + std::cos(static_cast<double>(i) / 300.0); });

    // The corrupt marks of the main and the extension word: every flagged
    // parameter at i % 97 == 5.
    const auto flagWord = [&](int32_t code, std::span<const VCorruptBit> bits) {
        uint32_t word = 0;
        for (const VCorruptBit& bit : bits)
            word |= 1u << bit.bit;
        VTemplateParameter<unsigned int>& corrupt = ds.GetCorruptBlock(code);
        corrupt.Create(count, 0, 0u);
        // The word holds one bit per flagged parameter and is written at points 5, 102, 199 and so
        // on; all other points stay 0.
        for (uint64_t i = 5; i < count; i += 97)
            corrupt.GetItem(i) = word;
        ds.MarkChanged(code);
    };
    flagWord(CORRUPT_BLOCK, GetMainCorruptBits());
    flagWord(CORRUPT_EXT_BLOCK, GetExtCorruptBits());

    const auto fillUlong = [&](int32_t code, uint32_t start) {
        VTemplateParameter<unsigned int>& p = ds.GetUlongParameter(code);
        p.Create(count, 0, 0u);
        for (uint64_t i = 0; i < count; ++i)
            p.GetItem(i) = start + static_cast<uint32_t>(i);
        ds.MarkChanged(code);
    };
    fillUlong(LSF_NAME_LEFT, 7);
    fillUlong(RA_SYSCOORD, 100);
    fillUlong(LOCAL_TIME, 1700000000);
    fillUlong(RIDE_TIME, 0);

    VTemplateParameter<double>& gpsTime = ds.GetDoubleParameter(GPS_TIME);
    gpsTime.Create(count, 0, 0.0);
    // Seconds grow with the coordinate divided by 60/3.6 metres per second, as at a steady 60
    // km/h.
    for (uint64_t i = 0; i < count; ++i)
        gpsTime.GetItem(i) = 43200.0 + abs.GetItem(i) / (60 / 3.6);
    ds.MarkChanged(GPS_TIME);
    VTemplateParameter<unsigned short>& gpsStatus = ds.GetGpsStatus();
    gpsStatus.Create(count, 0, 0);
    for (uint64_t i = 0; i < count; ++i)
        gpsStatus.GetItem(i) = static_cast<unsigned short>(i % 3);
    ds.MarkChanged(GPS_STATUS);

    // Index lists: an entry every 100 m (gaps every 25 m); at least eight on
    // a shorter ride.
    const uint64_t every = std::clamp<uint64_t>(count / 8, 8, static_cast<uint64_t>(100 / kStep));
    VOpMarkList& opMarks = ds.GetOpMarkList();
    VMagZazorList& magZazor = ds.GetMagZazorList();
    VSpalaMarkerList& rfid = ds.GetRfidMarks();
    // Entries begin half a spacing in, at every/2.
    for (uint64_t i = every / 2; i < count; i += every) {
        VOpMark mark;
        mark.SetFromButtons(0x0006, i);
        opMarks.Add(mark);
        magZazor.Add(VMagZazor{i, true, i % 2 == 0});
        rfid.Add(VSpalaMarker{i, static_cast<int32_t>(i / every)});
        for (const int32_t code : {UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, SLEEPERS})
            ds.GetUgonList(code).Add(VUgon{i, static_cast<float>(code) + 0.5f, false});
    }
    for (const int32_t code : {OP_MARKS, MAG_ZAZOR, RFID, UGON_LEFT, UGON_RIGHT, BEACONS_LEFT, SLEEPERS})
        ds.MarkChanged(code);
    for (const int32_t code : {ZAZOR_LEFT, ZAZOR_RIGHT}) {
        VZazorList& gaps = ds.GetZazorList(code);
        // Gaps are four times denser than the index entries and start at every/8; with every at
        // 400 that is one gap each 100 points, 25 m apart.
        for (uint64_t i = every / 8; i < count; i += every / 4)
            gaps.Add(VZazor{i, static_cast<float>((i / 100) % 25), false});
        ds.MarkChanged(code);
    }

    ds.GetComment().SetText(L"Проезд для проверки: все виды хранимых данных");
    ds.MarkChanged(COMMENT);
    ds.AddHistoryRecord(L"Создан файл проезда");
    ds.AddHistoryRecord(3, L"Разметка кривых");
    VDataTree& repair = ds.GetRepairEstimation();
    repair.SetString(L"source", L"генератор");
    repair.SetDouble(L"estimate", 0.75);
    ds.MarkChanged(REPAIR_ESTIMATION);

    VCurveList& models = ds.GetCurveList(MODEL_CURVES);
    models.Clear();
    // Each marked curve is copied, flagged as a model and added.
    for (VCurve curve : ds.GetCurveList(CURVE_MARKS).GetItems()) {
        curve.SetModel(true);
        models.Add(curve);
    }
    models.SetLoaded(std::wstring());
    ds.MarkChanged(MODEL_CURVES);

    VZeroLine& zero = ds.GetZeroLine(ZEROLINE_PLAN);
    VPointList points;
    // A break point every fifth index-list spacing.
    for (uint64_t i = 0; i < count; i += every * 5)
        points.emplace_back(abs.GetItem(i), std::sin(static_cast<double>(i)));
    zero.SetKind(2);
    zero.SetBreakPoints(points);
    ds.MarkChanged(ZEROLINE_PLAN);

    for (const VOverstepAnalysisPtr& overstep : GeneratedDeviations(kinds.deviations, 67))
        ds.GetOverstepList().Add(overstep);
    ds.MarkChanged(OVRS3);

    ds.SetCarDescription(L"ВПС-1", L"0042", L"E42", L"Лабиринт", L"М-3", L"Иванов", L"Петров");

    // Side tracks and straight marks on the straights before the curves.
    const uint64_t curves = ds.GetCurveList(CURVE_MARKS).GetCount();
    VSidewayList& sideways = ds.GetSideways();
    VLineMarkList& lineMarks = ds.GetLineMarks();
    for (uint64_t k = 0; k < curves; ++k) {
        const uint64_t start = GeneratedCurveStart(k, curves, count);
        const uint64_t share = count / curves;
        // Both marks lie before the curve start and never go below zero, because share/5 is below
        // share/4: share 1000 and k 0 give start 250, a side track from 50 to 84 and a line mark
        // at 125.
        sideways.Add(VSideway{start - share / 5, start - share / 6, 3});
        lineMarks.Add(VLineMark{start - share / 8});
    }
    sideways.SetLoaded();
    lineMarks.SetLoaded();
    ds.MarkChanged(SIDEWAYS);
    ds.MarkChanged(LINE_MARKS);

    VControlAreaList& areas = ds.GetControlAreas();
    const double length = abs.GetItem(count - 1);
    // The first area is always made; more follow every 10 km while their 1 km still fits before
    // the ride's end. Length 25000 gives areas at 0, 10000 and 20000, and only the first area's
    // end can be clipped to the length.
    for (double x = 0; x == 0 || x + 1000 < length; x += 10000) {
        VControlArea area;
        area.first = static_cast<int32_t>(x / 10000);
        area.second = x;
        area.third = -1;
        area.fourth = x + 1000;
        area.fifth = 7;
        area.section.start = ds.GetAprinfo().GetRealCoord(x);
        area.section.end = ds.GetAprinfo().GetRealCoord(std::min(x + 1000, length));
        areas.Add(area);
    }
    areas.SetLoaded();
    ds.MarkChanged(CONTROL_AREA);
}

bool SaveGeneratedDataFile(VDataSet& ds, const std::wstring& path)
{
    // A rejected way identification stops the save and returns false.
    if (!ds.SetWayIdentification(L"15201", L"1", L"Москва - Тверь", L"Клин - Тверь"))
        return false;
    return ds.Save(path);
}

}  // namespace testing_support
