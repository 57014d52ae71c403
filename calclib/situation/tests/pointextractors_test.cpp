/*
 * Checks VPointExtractors, which turn one VMvParameter frame into a VPoint (value, corrupt flag,
 * and the frame's coordinate, counter, codes, position and time) under the decoding and calc
 * options published to their singletons and the VSituation installed in its singleton. The suite
 * installs, once, a situation with a rail-type record and a passport plan curve, and every case
 * starts from reset options. The main case walks a table: publish the row's options, build a sound
 * frame, apply the row's edit, call the extractor through a member pointer on a fresh ride, and
 * compare the result with its paired value extractor where one exists. Further cases cover the
 * diff-width calc option, zero lines and curve side, frame-time sources, one GPS-time warning per
 * ride, options fixed at ride start, and no allocation per point.
 */
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/mathlib.h"
#include "baselib/singleton.h"
#include "baselib/testing/allocationcounter.h"
#include "baselib/testing/logcapture.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/situation/pointextractors.h"
#include "calclib/situation/ridestart.h"
#include "calclib/situation/situation.h"
#include "calclib/situation/tests/situation_testing.h"

namespace pointextractors_test {

namespace {

using Options = std::vector<std::pair<std::wstring, std::wstring>>;
using Extractor = VPointExtractors::Extractor;

// The extractors of a ride started now.
VPointExtractors Ride()
{
    // A fresh object on each call captures whatever options are published at that moment, which is
    // why the cases set options first and call Ride() afterwards.
    return VPointExtractors(MakeProcessRideContext());
}

void Set(VFloatSlot& slot, float value, bool corrupt = false)
{
    slot.value = value;
    slot.corrupt = corrupt;
}

// Sets the decoding-mode options (also values they do not offer) and
// publishes them.
void SetDetect(const Options& options)
{
    // The values land in the singleton but reach a new ride only through SetInitialized below; the
    // case loop relies on this, while the last test shows a bare SetValue staying unseen until
    // Publish.
    auto& set = VSingleton<VDetectOptions>::Instance();
    for (const auto& [name, value] : options)
        testing_support::SetOptionValue(set, name, value);
    VSingleton<VDetectOptions>::SetInitialized();
}

void SetCalc(const std::wstring& name, const std::wstring& value)
{
    // Calc options are made visible the same way, through SetInitialized after the value is
    // written.
    VSingleton<VCalcOptions>::Instance().GetOption(name).SetValue(value);
    VSingleton<VCalcOptions>::SetInitialized();
}

void ResetOptions()
{
    // Defaults come first, then the instruction and the ride-start time source, so every point's
    // time equals the frame's rideTime, 1700000000, as the case loop checks.
    VSingleton<VDetectOptions>::Instance().ResetToDefaults();
    SetDetect({{L"INSTRUCTION", L"ЦП-617"}, {L"DATE_TIME_SOURCE", L"время начала проезда"}});
    VSingleton<VCalcOptions>::Instance().ResetToDefaults();
    VSingleton<VCalcOptions>::SetInitialized();
}

// A frame at 2500 m (rail type 5 there: a wear base of 5 mm) with every slot
// that the cases read sound.
VMvParameter SoundFrame()
{
    VMvParameter f;
    f.correctedAbsCoord = 2500;
    // These frame fields (counter, side track, codes, position, ride time) are compared on every
    // point at the end of the case loop.
    f.dpp = 77;
    f.sideway = true;
    f.rideTime = 1700000000;
    f.pprKadrCode.value = 12;
    f.pprFileCode.value = 13;
    f.gpsLatitude.value = 0.9;
    f.gpsLongitude.value = 0.6;
    f.gpsAltitude.value = 150;
    // Each listed slot is made sound with value 0; a row sets only the slot it tests, so an
    // extractor reading an untouched listed slot sees a sound 0.
    for (VFloatSlot* s : {&f.pitLeft, &f.pitRight, &f.richLeft, &f.richRight, &f.level, &f.curv, &f.kurs, &f.width,
                          &f.widthFront, &f.widthBack, &f.ppr.width, &f.wearLeft, &f.wearRight, &f.ppr.iznLeft,
                          &f.ppr.iznRight, &f.ppr.iznIntLeft, &f.ppr.iznIntRight, &f.ppr.podLeft, &f.ppr.podRight,
                          &f.zazorLeft, &f.zazorRight, &f.ppr.zazorLeft, &f.ppr.zazorRight, &f.spare3, &f.spare4,
                          &f.tempLeft, &f.tempRight})
        Set(*s, 0);
    for (auto& s : f.computed)
        Set(s, 0);
    // Weights of 1 leave a weighted level unchanged until a row lowers one weight.
    for (auto& s : f.levelWeights)
        Set(s, 1);
    return f;
}

class PointExtractors : public ::testing::Test {
protected:
    // The suite's situation (and the options it was built with) stays
    // installed for its cases and goes when the suite ends.
    static void SetUpTestSuite()
    {
        // Both overrides are created before anything is changed and are dropped at teardown in
        // reverse order, situation before options.
        suiteOptions_ = std::make_unique<testing_support::ScopedOptions>();
        suiteSituation_ = std::make_unique<VSingleton<VSituation>::VScopedOverride>();
        ResetOptions();
        VAprinfo a = situation_testing::MakeAprinfo();
        // The rail-type record 2000..5000 covers the frame's 2500, and its value 5 is the wear
        // base subtracted in the wear rows: left 9 with curveSide 1 gives 4, right 12 with
        // curveSide -1 gives 7, ППР 6.5 gives 1.5, and ППР 3 gives 0 unless USE_P50_CORRECTION is
        // off, which leaves 3.
        VAprinfoRailRecord rail;
        rail.base = 2000;
        rail.end = 5000;
        rail.value = 5;
        a.railsType.Add(rail);
        VAprinfoPlanCurve curve;
        curve.isThere = true;
        curve.base = 3000;
        curve.end = 3200;
        // The plan curve falls to -30 on 3050..3150, so at 3100 the passport plan is negative: the
        // curve side comes out -1 with curvature off, and the passport-side wear row takes the
        // right rail, 11 - 5 = 6.
        for (auto [x, v] : {std::pair{3000.0, 0.0}, {3050.0, -30.0}, {3150.0, -30.0}, {3200.0, 0.0}}) {
            VAprinfoCrvLabel label;
            label.coord = x;
            label.value = static_cast<float>(v);
            curve.labels.push_back(label);
        }
        a.crvPassport.curvePlanList.Add(curve);
        // The situation is assigned into the singleton and marked initialized, so the extractors
        // and the zero-line checks below read this same instance.
        VSingleton<VSituation>::Instance() = VSituation(a);
        VSingleton<VSituation>::SetInitialized();
    }
    static void TearDownTestSuite()
    {
        suiteSituation_.reset();
        suiteOptions_.reset();
    }
    // Each case starts from the default options, whatever the previous case published.
    void SetUp() override { ResetOptions(); }

    testing_support::ScopedOptions options_;

private:
    static inline std::unique_ptr<testing_support::ScopedOptions> suiteOptions_;
    static inline std::unique_ptr<VSingleton<VSituation>::VScopedOverride> suiteSituation_;
};

// One table row holds the label for SCOPED_TRACE, the extractor as a member pointer, the side (-1
// reads the left channel and 1 the right in the pit rows, 0 neither), the options to publish, the
// frame edit, and the expected value and corrupt flag.
struct Case {
    const char* what;
    Extractor make;
    int side;
    Options options;
    std::function<void(VMvParameter&)> frame;
    double value;
    bool corrupt;
};

// The alignment-scale value of a curvature of 10, expected wherever an extractor reports the
// curvature in place of the alignment.
const double k10Asym = SymmetricToAsymmetricVersine(10.0);

}  // namespace

TEST_F(PointExtractors, ExtractorsByOptionsAndFrameValues)
{
    // Alignments 2 and 4 give their mean, 3; with one side corrupt the other side's value comes
    // back sound; with both corrupt the result is 0 and corrupt. The fallback extractor tries its
    // own side, then the other side, then the converted curvature, and is corrupt only when all
    // three are. Level weights are picked by side: left uses index 1, right index 2 and neither
    // index 0, so level 40 at weight 0.5 gives 20 and at 0.25 gives 10. The computed-slot rows
    // show that neither the weight's own corrupt flag nor USE_LEVEL marks the point.
    const Case cases[] = {
        // Pit and canting on side 0.
        {"pit side 0", &VPointExtractors::MakePitPoint, 0, {}, [](auto& f) { Set(f.pitLeft, 3); }, 0, true},
        {"pit left", &VPointExtractors::MakePitPoint, -1, {}, [](auto& f) { Set(f.pitLeft, 3); }, 3, false},
        {"pit right", &VPointExtractors::MakePitPoint, 1, {}, [](auto& f) { Set(f.pitRight, 4); }, 4, false},
        {"pit left off", &VPointExtractors::MakePitPoint, -1, {{L"USE_PIT_LEFT", L"Нет"}}, [](auto& f) { Set(f.pitLeft, 3); }, 0, true},
        {"pit left corrupt", &VPointExtractors::MakePitPoint, -1, {}, [](auto& f) { Set(f.pitLeft, 3, true); }, 3, true},
        {"canting side 0", &VPointExtractors::MakeCantingPoint, 0, {{L"USE_CANTING_LEFT_PPR", L"Нет"}}, [](auto&) {}, 0, false},
        {"canting left off", &VPointExtractors::MakeCantingPoint, -1, {{L"USE_CANTING_LEFT_PPR", L"Нет"}},
         [](auto& f) { Set(f.ppr.podLeft, 20); }, 0, true},
        {"canting right", &VPointExtractors::MakeCantingPoint, 1, {}, [](auto& f) { Set(f.ppr.podRight, 20); }, 20, false},
        {"npk side 0", &VPointExtractors::MakeNpkPoint, 0, {}, [](auto&) {}, 0, false},
        {"npk left", &VPointExtractors::MakeNpkPoint, -1, {}, [](auto& f) { Set(f.ppr.nakLeft, 21); }, 21, false},
        {"npk right corrupt", &VPointExtractors::MakeNpkPoint, 1, {}, [](auto& f) { Set(f.ppr.nakRight, 22, true); }, 22, true},
        // Alignment with one or both sides corrupt.
        {"rich both", &VPointExtractors::MakeRichPoint, 0, {}, [](auto& f) { Set(f.richLeft, 2); Set(f.richRight, 4); }, 3, false},
        {"rich left corrupt", &VPointExtractors::MakeRichPoint, 0, {},
         [](auto& f) { Set(f.richLeft, 2, true); Set(f.richRight, 4); }, 4, false},
        {"rich right off", &VPointExtractors::MakeRichPoint, 0, {{L"USE_RICH_RIGHT", L"Нет"}},
         [](auto& f) { Set(f.richLeft, 2); Set(f.richRight, 4); }, 2, false},
        {"rich both corrupt", &VPointExtractors::MakeRichPoint, 0, {},
         [](auto& f) { Set(f.richLeft, 2, true); Set(f.richRight, 4, true); }, 0, true},
        {"fallback own side", &VPointExtractors::MakeRichPointWithFallback, -1, {},
         [](auto& f) { Set(f.richLeft, 2); Set(f.richRight, 4); Set(f.curv, 10); }, 2, false},
        {"fallback other side", &VPointExtractors::MakeRichPointWithFallback, -1, {},
         [](auto& f) { Set(f.richLeft, 2, true); Set(f.richRight, 4); Set(f.curv, 10); }, 4, false},
        {"fallback curvature", &VPointExtractors::MakeRichPointWithFallback, -1, {},
         [](auto& f) { Set(f.richLeft, 2, true); Set(f.richRight, 4, true); Set(f.curv, 10); }, k10Asym, false},
        {"fallback side 0", &VPointExtractors::MakeRichPointWithFallback, 0, {},
         [](auto& f) { Set(f.richLeft, 2, true); Set(f.richRight, 4, true); Set(f.curv, 10); }, k10Asym, false},
        {"fallback all corrupt", &VPointExtractors::MakeRichPointWithFallback, 0, {},
         [](auto& f) { Set(f.richLeft, 2, true); Set(f.richRight, 4, true); Set(f.curv, 10, true); },
         k10Asym, true},
        {"rich overstep", &VPointExtractors::MakeRichOverstepPoint, 1, {}, [](auto& f) { Set(f.computed[6], 5); }, 5, false},
        // The plan rule.
        {"curvature", &VPointExtractors::MakeCurvatureFromRichPoint, 0, {}, [](auto& f) { Set(f.curv, 10); }, 10, false},
        {"curvature as rich", &VPointExtractors::MakeCurvatureAsRichPoint, 0, {}, [](auto& f) { Set(f.curv, 10); }, k10Asym, false},
        {"curvature corrupt: alignments", &VPointExtractors::MakeCurvatureFromRichPoint, 0, {},
         [](auto& f) { Set(f.curv, 10, true); Set(f.richLeft, 2); Set(f.richRight, 4); },
         AsymmetricToSymmetricVersine(3), false},
        {"curvature off: alignments", &VPointExtractors::MakeCurvatureAsRichPoint, 0, {{L"USE_CURV", L"Нет"}},
         [](auto& f) { Set(f.curv, 10); Set(f.richLeft, 2); Set(f.richRight, 4); }, 3, false},
        {"anp max alignment corrupt", &VPointExtractors::MakeCurveRichPointAnpMax, 0, {{L"USE_CURV", L"Нет"}},
         [](auto& f) { Set(f.computed[21], 2); Set(f.computed[22], 4, true); }, AsymmetricToSymmetricVersine(3),
         true},
        {"anp mean curvature", &VPointExtractors::MakeCurveRichPointAnp, 0, {}, [](auto& f) { Set(f.computed[15], 7); }, 7, false},
        {"curve rich no channel", &VPointExtractors::MakeCurveRichPoint, 0,
         {{L"USE_CURV", L"Нет"}, {L"USE_RICH_LEFT", L"Нет"}}, [](auto&) {}, 0, true},
        // Level.
        {"level", &VPointExtractors::MakeLevelPoint, 0, {}, [](auto& f) { Set(f.level, 45); }, 45, false},
        {"level off", &VPointExtractors::MakeLevelPoint, 0, {{L"USE_LEVEL", L"Нет"}}, [](auto& f) { Set(f.level, 45); }, 0, true},
        {"level anp", &VPointExtractors::MakeLevelPointAnp, 0, {}, [](auto& f) { Set(f.computed[16], 30); }, 30, false},
        {"level anp max", &VPointExtractors::MakeLevelPointAnpMax, 0, {}, [](auto& f) { Set(f.computed[20], 31); }, 31, false},
        {"level overstep", &VPointExtractors::MakeLevelOverstepPoint, 0, {}, [](auto& f) { Set(f.computed[7], 32); }, 32, false},
        {"level graph left", &VPointExtractors::MakeLevelGraphPoint, -1, {},
         [](auto& f) { Set(f.level, 40); Set(f.levelWeights[1], 0.5f); }, 20, false},
        {"level graph corrupt", &VPointExtractors::MakeLevelGraphPoint, 1, {},
         [](auto& f) { Set(f.level, 40, true); Set(f.levelWeights[2], 0.25f); }, 10, true},
        {"weighted overstep", &VPointExtractors::MakeWeightedLevelOverstepPoint, 0, {},
         [](auto& f) { Set(f.computed[7], 40); Set(f.levelWeights[0], 0.5f); }, 20, false},
        {"level weight", &VPointExtractors::MakeComputedSlotPoint, 1, {{L"USE_LEVEL", L"Нет"}},
         [](auto& f) { Set(f.levelWeights[2], 0.75f, true); }, 0.75, false},
        {"computed slot left", &VPointExtractors::MakeComputedSlotPoint, -1, {},
         [](auto& f) { Set(f.levelWeights[0], 0.1f); Set(f.levelWeights[1], 0.5f); Set(f.levelWeights[2], 0.9f); }, 0.5,
         false},
        {"computed slot neither rail", &VPointExtractors::MakeComputedSlotPoint, 0, {},
         [](auto& f) { Set(f.levelWeights[0], 0.25f); Set(f.levelWeights[1], 0.5f); Set(f.levelWeights[2], 0.9f); },
         0.25, false},
        // Width by source and speed.
        {"width auto standing", &VPointExtractors::MakeWidthPointBySource, 0, {{L"WIDTH_SOURCE", L"авто"}},
         [](auto& f) { f.speed = 0; Set(f.widthFront, 1521); Set(f.widthBack, 1523); }, 1521, false},
        {"width auto moving", &VPointExtractors::MakeWidthPointBySource, 0, {{L"WIDTH_SOURCE", L"авто"}},
         [](auto& f) { f.speed = 0.1f; Set(f.widthFront, 1521); Set(f.widthBack, 1523); }, 1523, false},
        {"width standard", &VPointExtractors::MakeWidthPointBySource, 0, {{L"WIDTH_SOURCE", L"стандарт"}},
         [](auto& f) { Set(f.width, 1524); }, 1524, false},
        {"width ppr", &VPointExtractors::MakeWidthPointBySource, 0, {{L"WIDTH_SOURCE", L"ППР"}},
         [](auto& f) { Set(f.ppr.width, 1525); }, 1525, false},
        {"width ppr off", &VPointExtractors::MakeWidthPointBySource, 0, {{L"WIDTH_SOURCE", L"ППР"}, {L"USE_WIDTH_PPR", L"Нет"}},
         [](auto& f) { Set(f.ppr.width, 1525); }, 0, true},
        {"width other source: the least", &VPointExtractors::MakeWidthPointBySource, 0, {{L"WIDTH_SOURCE", L"другой"}},
         [](auto& f) { Set(f.width, 1521); Set(f.widthFront, 1519); Set(f.widthBack, 1517, true);
                       // Under an unrecognised width source the least sound gauge wins: from 1521,
                       // 1519 and 1522 it picks 1519, and the corrupt 1517 is passed over. The
                       // automatic source reads the front gauge at speed 0 and the back gauge at
                       // 0.1.
                       Set(f.ppr.width, 1522); }, 1519, false},
        // The gauge channels one by one.
        {"width channel", &VPointExtractors::MakeWidthPoint, 0, {}, [](auto& f) { Set(f.width, 1524); }, 1524, false},
        {"width front off", &VPointExtractors::MakeWidthFrontPoint, 0, {{L"USE_WIDTH_FRONT", L"Нет"}},
         [](auto& f) { Set(f.widthFront, 1521); }, 0, true},
        {"width back corrupt", &VPointExtractors::MakeWidthBackPoint, 0, {}, [](auto& f) { Set(f.widthBack, 1523, true); },
         1523, true},
        {"width ppr channel", &VPointExtractors::MakeWidthPprPoint, 0, {}, [](auto& f) { Set(f.ppr.width, 1525); }, 1525,
         false},
        // Gauge differences and minimum.
        {"min width", &VPointExtractors::MakeMinWidthPoint, 0, {{L"USE_WIDTH_BACK", L"Нет"}, {L"USE_WIDTH_PPR", L"Нет"}},
         [](auto& f) { Set(f.width, 1521); Set(f.widthFront, 1519); Set(f.widthBack, 1500); }, 1519, false},
        {"min width none", &VPointExtractors::MakeMinWidthPoint, 0, {},
         [](auto& f) { Set(f.width, 1, true); Set(f.widthFront, 1, true); Set(f.widthBack, 1, true);
                       // With all four gauges corrupt there is no minimum to take, so the point is
                       // 0 and corrupt.
                       Set(f.ppr.width, 1, true); }, 0, true},
        {"diff width", &VPointExtractors::MakeDiffWidthPoint, 0, {},
         [](auto& f) { Set(f.computed[8], 1512); Set(f.computed[9], 1520); Set(f.computed[10], 1518);
                       // The spread of computed slots 8..11 is 1530 - 1512 = 18; with the back and
                       // ППР channels off only slots 8 and 9 remain, giving 1520 - 1512 = 8,
                       // flagged corrupt.
                       Set(f.computed[11], 1530); }, 18, false},
        {"diff width two", &VPointExtractors::MakeDiffWidthPoint, 0, {{L"USE_WIDTH_BACK", L"Нет"}, {L"USE_WIDTH_PPR", L"Нет"}},
         [](auto& f) { Set(f.computed[8], 1512); Set(f.computed[9], 1520); }, 8, true},
        {"diff width none", &VPointExtractors::MakeDiffWidthPoint, 0, {},
         [](auto& f) { for (int i = 8; i < 12; ++i) Set(f.computed[i], 1520, true); }, 0, true},
        // Wear on a straight and under its base (5 mm at 2500 m).
        {"wear straight", &VPointExtractors::MakeWearPoint, 0, {{L"WEAR_SOURCE", L"стандарт"}},
         [](auto& f) { Set(f.wearLeft, 9); Set(f.wearRight, 9); }, 0, false},
        {"wear outer rail left", &VPointExtractors::MakeWearPoint, 0, {{L"WEAR_SOURCE", L"стандарт"}},
         [](auto& f) { f.curveSide = 1; Set(f.wearLeft, 9); Set(f.wearRight, 12); }, 4, false},
        {"wear outer rail right", &VPointExtractors::MakeWearPoint, 0, {{L"WEAR_SOURCE", L"стандарт"}},
         [](auto& f) { f.curveSide = -1; Set(f.wearLeft, 9); Set(f.wearRight, 12); }, 7, false},
        {"wear under base", &VPointExtractors::MakeWearPoint, -1, {{L"WEAR_SOURCE", L"ППР"}}, [](auto& f) { Set(f.ppr.iznLeft, 3); },
         0, false},
        {"wear without base", &VPointExtractors::MakeWearPoint, -1, {{L"WEAR_SOURCE", L"ППР"}, {L"USE_P50_CORRECTION", L"Нет"}},
         [](auto& f) { Set(f.ppr.iznLeft, 3); }, 3, false},
        {"wear working face", &VPointExtractors::MakeWearPoint, 1, {}, [](auto& f) { Set(f.ppr.iznIntRight, 8, true); }, 3, true},
        {"wear working face off", &VPointExtractors::MakeWearPoint, 1, {{L"USE_WEAR_INT_RIGHT_PPR", L"Нет"}},
         [](auto& f) { Set(f.ppr.iznIntRight, 8); }, 0, true},
        {"wear above base ppr", &VPointExtractors::MakeWearAboveBasePoint, 1, {}, [](auto& f) { Set(f.ppr.iznRight, 6.5f); }, 1.5,
         false},
        {"wear ppr outer rail from the passport", &VPointExtractors::MakeWearAboveBasePoint, 0, {{L"USE_CURV", L"Нет"}},
         [](auto& f) { f.correctedAbsCoord = 3100; Set(f.ppr.iznLeft, 7); Set(f.ppr.iznRight, 11); }, 6, false},
        // Rail gap and temperature by source.
        {"gap standard", &VPointExtractors::MakeZazorPoint, -1, {}, [](auto& f) { Set(f.zazorLeft, 12); }, 12, false},
        {"gap ppr", &VPointExtractors::MakeZazorPoint, 1, {{L"ZAZOR_SOURCE", L"ППР"}}, [](auto& f) { Set(f.ppr.zazorRight, 14); }, 14,
         false},
        {"gap vendor", &VPointExtractors::MakeZazorPoint, 1, {{L"ZAZOR_SOURCE", L"Орбелиск"}}, [](auto& f) { Set(f.spare4, 15); }, 15,
         false},
        {"gap unknown source", &VPointExtractors::MakeZazorPoint, -1, {{L"ZAZOR_SOURCE", L"другой"}},
         [](auto& f) { Set(f.zazorLeft, 12); }, -1, true},
        {"gap side 0", &VPointExtractors::MakeZazorPoint, 0, {}, [](auto& f) { Set(f.zazorLeft, 12); }, -1, true},
        {"gap off", &VPointExtractors::MakeZazorPoint, -1, {{L"USE_ZAZOR_LEFT", L"Нет"}}, [](auto& f) { Set(f.zazorLeft, 12); }, -1,
         true},
        {"temperature", &VPointExtractors::MakeTemperaturePoint, 1, {}, [](auto& f) { Set(f.tempRight, 31); }, 31, false},
        {"temperature side 0", &VPointExtractors::MakeTemperaturePoint, 0, {}, [](auto& f) { Set(f.tempRight, 31); }, 0, true},
        {"temperature unknown source", &VPointExtractors::MakeTemperaturePoint, 1, {{L"TEMPERATURE_SOURCE", L"другой"}},
         [](auto& f) { Set(f.tempRight, 31); }, 0, true},
        // Computed values.
        {"profile", &VPointExtractors::MakeProfilePoint, 0, {}, [](auto& f) { Set(f.computed[12], 3.5f); Set(f.computed[13], 1.5f); },
         20, false},
        {"profile mean corrupt", &VPointExtractors::MakeProfilePoint, 0, {},
         [](auto& f) { Set(f.computed[12], 3.5f); Set(f.computed[13], 1.5f, true); }, 20, true},
        {"acceleration", &VPointExtractors::MakeAccelerationPoint, 0, {}, [](auto& f) { Set(f.computed[2], 0.5f, true); }, 0.5, false},
        {"vertical acceleration extra", &VPointExtractors::MakeVerticalAccelerationExtraPoint, 0, {},
         [](auto& f) { Set(f.computed[1], 0.25f, true); }, 0.25, false},
        {"course", &VPointExtractors::MakeCoursePoint, 0, {{L"USE_CURV", L"Нет"}}, [](auto& f) { Set(f.kurs, 1.5f); }, 1.5, false},
        // The summary of the geometry channels.
        {"geometry sound", &VPointExtractors::MakeGeometryCorruptPoint, 0, {}, [](auto&) {}, 0, false},
        {"geometry pit corrupt", &VPointExtractors::MakeGeometryCorruptPoint, 0, {}, [](auto& f) { Set(f.pitRight, 1, true); }, 0,
         true},
        {"geometry level off", &VPointExtractors::MakeGeometryCorruptPoint, 0, {{L"USE_LEVEL", L"Нет"}}, [](auto&) {}, 0, true},
    };
    // The extractors that also give their value alone, and that value's
    // extractor: it must agree with the point in every case.
    using ValueExtractor = VPointExtractors::ValueExtractor;
    // Whenever a row uses a pair's point extractor, the paired value extractor runs on the same
    // side and frame and must agree field by field.
    const std::pair<Extractor, ValueExtractor> twins[] = {
        {&VPointExtractors::MakePitPoint, &VPointExtractors::MakePitValue},
        {&VPointExtractors::MakeRichPoint, &VPointExtractors::MakeRichValue},
        {&VPointExtractors::MakeLevelPoint, &VPointExtractors::MakeLevelValue},
        {&VPointExtractors::MakeLevelOverstepPoint, &VPointExtractors::MakeLevelOverstepValue},
        {&VPointExtractors::MakeWidthPoint, &VPointExtractors::MakeWidthValue},
        {&VPointExtractors::MakeWidthFrontPoint, &VPointExtractors::MakeWidthFrontValue},
        {&VPointExtractors::MakeWidthBackPoint, &VPointExtractors::MakeWidthBackValue},
        {&VPointExtractors::MakeWidthPprPoint, &VPointExtractors::MakeWidthPprValue},
        {&VPointExtractors::MakeWidthPointBySource, &VPointExtractors::MakeWidthValueBySource},
        {&VPointExtractors::MakeCurveRichPoint, &VPointExtractors::MakeCurveRichValue},
        {&VPointExtractors::MakeCantingPoint, &VPointExtractors::MakeCantingValue},
        {&VPointExtractors::MakeNpkPoint, &VPointExtractors::MakeNpkValue},
    };
    // Counts the rows per pair, so a pair that no row exercises fails at the end instead of
    // passing unnoticed.
    std::vector<int> met(std::size(twins), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Options are reset before each row so that one row's switches never reach the next.
        ResetOptions();
        SetDetect(c.options);
        VMvParameter f = SoundFrame();
        c.frame(f);
        // A fresh Ride() is built after SetDetect, so the extractor sees this row's options.
        const VPoint p = (Ride().*c.make)(VSideSelector(c.side), f);
        for (std::size_t i = 0; i < std::size(twins); ++i) {
            const auto& [make, value] = twins[i];
            if (make != c.make)
                continue;
            ++met[i];
            const VPointValue v = (Ride().*value)(VSideSelector(c.side), f);
            EXPECT_EQ(p.coord, v.coord);
            EXPECT_EQ(p.value, v.value);
            EXPECT_EQ(p.corrupt, v.corrupt);
            EXPECT_EQ(p.sideTrack, v.sideTrack);
        }
        // A tolerance rather than exact equality covers float conversions such as k10Asym.
        EXPECT_NEAR(c.value, p.value, 1e-4);
        EXPECT_EQ(c.corrupt, p.corrupt);
        // The frame's own fields travel along.
        EXPECT_EQ(f.correctedAbsCoord, p.coord);
        EXPECT_TRUE(p.sideTrack);
        EXPECT_EQ(77, p.counter);
        EXPECT_EQ(12, p.pprFrameCode);
        EXPECT_EQ(13, p.pprFileCode);
        EXPECT_EQ(0.9, p.latitude);
        EXPECT_EQ(150, p.altitude);
        // The time is the ride time because ResetOptions selects the ride-start source for every
        // row.
        EXPECT_EQ(1700000000.0, p.time);
    }
    // Every value extractor met a case or more.
    for (std::size_t i = 0; i < met.size(); ++i)
        EXPECT_GT(met[i], 0) << i;
}

TEST_F(PointExtractors, DiffWidthTakesTheRailProfileGaugeOnlyWhenAsked)
{
    VMvParameter f = SoundFrame();
    Set(f.computed[8], 1512);
    Set(f.computed[9], 1520);
    Set(f.computed[10], 1518);
    Set(f.computed[11], 1530);
    // With all four slots the spread is 1530 - 1512 = 18. With DIFF_WIDTH_USE_PPR off, slot 11 is
    // left out and 1512, 1520 and 1518 spread 8. Unlike the table row that switches decoding
    // channels off, this calc option leaves the point sound.
    EXPECT_EQ(18, Ride().MakeDiffWidthPoint({}, f).value);
    SetCalc(L"DIFF_WIDTH_USE_PPR", L"Нет");
    EXPECT_EQ(8, Ride().MakeDiffWidthPoint({}, f).value);
    EXPECT_FALSE(Ride().MakeDiffWidthPoint({}, f).corrupt);
}

TEST_F(PointExtractors, SituationLevelAndPlanZero)
{
    VMvParameter f = SoundFrame();
    f.correctedAbsCoord = 3100;
    Set(f.level, 45);
    Set(f.richLeft, -20);
    Set(f.richRight, -22);
    const VSituation& s = VSingleton<VSituation>::Instance();
    // At 3100 the alignments -20 and -22 average to -21, from which the plan zero line is
    // subtracted; the level 45 likewise has the level zero subtracted.
    EXPECT_DOUBLE_EQ(-21 - s.GetPlanZeroLine(3100), Ride().MakeRichFromZeroPoint({}, f).value);
    EXPECT_DOUBLE_EQ(45 - s.GetLevelZero(3100), Ride().MakeLevelFromZeroPoint({}, f).value);
    // Switching the level off marks the level-from-zero point corrupt, while the zero point itself
    // stays sound and the zero-diff point reads 0.
    SetDetect({{L"USE_LEVEL", L"Нет"}});
    const VPoint off = Ride().MakeLevelFromZeroPoint({}, f);
    EXPECT_TRUE(off.corrupt);
    EXPECT_DOUBLE_EQ(0 - s.GetLevelZero(3100), off.value);  // still subtracted
    EXPECT_FALSE(Ride().MakeLevelZeroPoint({}, f).corrupt);
    EXPECT_DOUBLE_EQ(0, Ride().MakeLevelZeroDiffPoint({}, f).value);

    // The curve side: measured with the curvature channel on, else the
    // passport plan line's sign (the curve at 3000..3200 is below 0).
    f.curveSide = 1;
    EXPECT_EQ(1, Ride().GetPointCurveSide(f));
    // With the curvature channel off, the frame's own curveSide of 1 is ignored in favour of the
    // passport.
    SetDetect({{L"USE_CURV", L"Нет"}});
    EXPECT_EQ(-1, Ride().GetPointCurveSide(f));
}

// A GPS-based time beyond the 32-bit seconds: every stage of the ride takes
// the ride's start and the ride logs it once; the next ride logs it again.
TEST_F(PointExtractors, UnusableGpsFrameTimeLoggedOncePerRide)
{
    testing_support::LogCapture log;
    VMvParameter f = SoundFrame();
    // The ride time sits 10 s below the 32-bit top, 4294967295; a GPS time of 1030 against a start
    // of 1000 adds 30 s and overflows, so the ride's start is returned instead.
    f.rideTime = 4294967285u;
    f.gpsStat = -1;
    VSituation& situation = VSingleton<VSituation>::Instance();
    situation.SetStartGpsTime(1000);
    f.gpsTime.value = 1030;
    SetDetect({{L"DATE_TIME_SOURCE", L"время GPS"}});
    auto lines = [&log] {
        size_t n = 0;
        for (const std::wstring& t : log.TextsAtLevel(VLOG_WARN))
            n += t.find(L"Время кадра по GPS") != std::wstring::npos;
        return n;
    };

    // a and b share one ride context, so their two calls log a single warning between them, and a
    // new context logs again.
    const VRideContext ride = MakeProcessRideContext();
    const VPointExtractors a(ride);
    const VPointExtractors b(ride);
    EXPECT_EQ(a.SelectFrameTime(f), 4294967285u);
    EXPECT_EQ(b.MakeLevelPoint({}, f).time, 4294967285.0);
    EXPECT_EQ(lines(), 1u);
    const VPointExtractors next(MakeProcessRideContext());
    EXPECT_EQ(next.SelectFrameTime(f), 4294967285u);
    EXPECT_EQ(lines(), 2u);
    // Just inside the range: no line.
    f.gpsTime.value = 1010;
    // A GPS time of 1010 adds only 10 s and lands exactly on 4294967295, which still fits, so
    // nothing is logged.
    EXPECT_EQ(VPointExtractors(MakeProcessRideContext()).SelectFrameTime(f), 4294967295u);
    EXPECT_EQ(lines(), 2u);

    // The situation's own frame time: once until the next ride's options.
    f.gpsTime.value = 1030;
    // The situation's GetFrameTime keeps its own once-per-ride record: two calls add one line, and
    // only a new ride context lets it log again.
    EXPECT_EQ(situation.GetFrameTime(f), 4294967285u);
    EXPECT_EQ(situation.GetFrameTime(f), 4294967285u);
    EXPECT_EQ(lines(), 3u);
    MakeProcessRideContext();  // the next ride
    EXPECT_EQ(situation.GetFrameTime(f), 4294967285u);
    EXPECT_EQ(lines(), 4u);
}

TEST_F(PointExtractors, FrameTimeBySource)
{
    // The stamps are set relative to the real clock because the automatic source rejects stamps
    // ahead of now.
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    VMvParameter f = SoundFrame();
    f.rideTime = now - 100;
    f.importTime = static_cast<int32_t>(now - 10);
    f.gpsStat = 0;
    VSingleton<VSituation>::Instance().SetStartGpsTime(1000);
    f.gpsTime.value = 1030.7;

    SetDetect({{L"DATE_TIME_SOURCE", L"авто"}});
    f.zalvirTime = now - 20;
    // The computer stamp, now - 20, lies between the ride start (now - 100) and now, so the
    // automatic source takes it.
    EXPECT_EQ(now - 20, Ride().SelectFrameTime(f));
    // A clock in the future is not taken: the import time is.
    f.zalvirTime = now + 1000;
    EXPECT_EQ(now - 10, Ride().SelectFrameTime(f));
    // Nor before the ride's start; the ride's start itself is taken, and a
    // point carries the same time as the frame.
    f.zalvirTime = now - 200;
    // Both now - 200 and now - 101 precede the ride start, so the import stamp now - 10 is taken;
    // now - 100, equal to the start, is accepted.
    EXPECT_EQ(now - 10, Ride().SelectFrameTime(f));
    f.zalvirTime = now - 101;
    EXPECT_EQ(now - 10, Ride().SelectFrameTime(f));
    EXPECT_EQ(double(now - 10), Ride().MakeLevelPoint({}, f).time);
    f.zalvirTime = now - 100;
    EXPECT_EQ(now - 100, Ride().SelectFrameTime(f));
    EXPECT_EQ(double(now - 100), Ride().MakeLevelPoint({}, f).time);
    f.zalvirTime = now - 200;
    // With no GPS fix status the GPS-based time comes before the import time.
    f.gpsStat = -1;
    // A GPS time of 1030.7 against a start of 1000 adds a truncated 30 s to the ride time, giving
    // now - 70.
    EXPECT_EQ(now - 100 + 30, Ride().SelectFrameTime(f));
    f.gpsStat = 0;
    f.importTime = static_cast<int32_t>(now + 1000);
    // With a fix status and an import stamp in the future, neither stamp qualifies, so the ride
    // start now - 100 is used.
    EXPECT_EQ(now - 100, Ride().SelectFrameTime(f));

    SetDetect({{L"DATE_TIME_SOURCE", L"время GPS"}});
    // A fixed source skips these checks: GPS gives now - 70 even with gpsStat 0, the computer
    // source gives its now - 200, the system source gives the future import stamp, and the
    // ride-start source gives now - 100.
    EXPECT_EQ(now - 100 + 30, Ride().SelectFrameTime(f));
    SetDetect({{L"DATE_TIME_SOURCE", L"системное время ПЭВМ-1"}});
    EXPECT_EQ(now - 200, Ride().SelectFrameTime(f));
    SetDetect({{L"DATE_TIME_SOURCE", L"системное время"}});
    EXPECT_EQ(now + 1000, Ride().SelectFrameTime(f));
    SetDetect({{L"DATE_TIME_SOURCE", L"время начала проезда"}});
    EXPECT_EQ(now - 100, Ride().SelectFrameTime(f));
    EXPECT_EQ(double(now - 100), Ride().MakeLevelPoint({}, f).time);
}

TEST_F(PointExtractors, WidthSourceText)
{
    SetDetect({{L"WIDTH_SOURCE", L"авто"}});
    // Under the automatic source the argument picks between two labels, 0.5 and 0 giving different
    // texts; the ППР source gives its own name.
    EXPECT_EQ(L"авто (сзади)", Ride().GetWidthSourceText(0.5));
    EXPECT_EQ(L"авто (спереди)", Ride().GetWidthSourceText(0));
    SetDetect({{L"WIDTH_SOURCE", L"ППР"}});
    EXPECT_EQ(L"ППР", Ride().GetWidthSourceText(1));
}

// A ride reads the options it was started with: a change published during
// the ride reaches the next ride, not this one; the extractors allocate
// nothing per point.
TEST_F(PointExtractors, OptionsComeFromTheRideWithoutAllocation)
{
    VMvParameter f = SoundFrame();
    Set(f.pitLeft, 3);
    // The ride built here keeps the options it started with for its whole life.
    const VPointExtractors ride = Ride();
    EXPECT_FALSE(ride.MakePitPoint(-1, f).corrupt);
    VSingleton<VDetectOptions>::Instance().GetOption(L"USE_PIT_LEFT").SetValue(L"Нет");
    // SetValue alone publishes nothing, so even a new ride still reads the pit channel as on.
    EXPECT_FALSE(Ride().MakePitPoint(-1, f).corrupt);  // not published yet
    VSingleton<VDetectOptions>::Publish();
    // After Publish the old ride is unchanged, and only a new ride sees the pit channel switched
    // off.
    EXPECT_FALSE(ride.MakePitPoint(-1, f).corrupt);
    EXPECT_TRUE(Ride().MakePitPoint(-1, f).corrupt);

    // Twelve extractors spanning options, fallbacks, level weights and passport lookups, each run
    // on sides -1, 0 and 1.
    const Extractor all[] = {&VPointExtractors::MakePitPoint,          &VPointExtractors::MakeRichPoint,
                             &VPointExtractors::MakeLevelPoint,        &VPointExtractors::MakeCurveRichPoint,
                             &VPointExtractors::MakeWidthPointBySource, &VPointExtractors::MakeDiffWidthPoint,
                             &VPointExtractors::MakeWearPoint,         &VPointExtractors::MakeZazorPoint,
                             &VPointExtractors::MakeRichPointWithFallback, &VPointExtractors::MakeLevelGraphPoint,
                             &VPointExtractors::MakeGeometryCorruptPoint, &VPointExtractors::MakeCurvatureAsRichPoint};
    // The allocation count must not move across the 1200 extractor calls.
    const long before = testing_support::CountAllocations();
    double sum = 0;
    for (int i = 0; i < 100; ++i)
        for (Extractor make : all)
            sum += (ride.*make)(i % 3 - 1, f).value;
    EXPECT_EQ(before, testing_support::CountAllocations());
    // A non-zero sum shows that the calls produced values, such as the left pit's 3.
    EXPECT_NE(0, sum);
}

}  // namespace pointextractors_test
