/*
 * Tests how the dataset derives the wear and active-gauge parameters from stored wear and gauge
 * channels. OpenRide builds a generated ride with four curves, fills each kChannels code with its
 * own constant and optionally leaves some out. It then saves the ride to a data file and reopens
 * it, so derived codes load from a stored file. SetOption replaces the dataset's detect options
 * with a copy that has one value changed. Each test sets options, unloads and loads a derived
 * code, then compares it point by point, by curve side from CURVE_MARKS, with the channel it
 * should copy, or checks the message when an input is missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <initializer_list>
#include <string>

#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/testing/generateddatafile.h"
#include "calclib/dataset/testing/generateddataset.h"
#include "calclib/options/calcoptions.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace wear_test {

namespace {

using namespace testing_support;

// Each wear channel holds its own constant, so that a value names its channel.
struct Channel {
    int32_t code;
    float value;
};
// The constants differ, so a derived value such as 13 can only have come from PPR_IZN_RIGHT.
constexpr Channel kChannels[] = {
    {WEAR_LEFT, 17},          {WEAR_RIGHT, 19},          {PPR_IZN_LEFT, 11},      {PPR_IZN_RIGHT, 13},
    {PPR_IZN_EXT_LEFT, 23},   {PPR_IZN_EXT_RIGHT, 29},   {PPR_IZN_INT_LEFT, 7},   {PPR_IZN_INT_RIGHT, 8},
    {PPR_IZN_VERT_LEFT, 3},   {PPR_IZN_VERT_RIGHT, 4},   {PPR_WIDTH, 1530},       {WIDTH_FRONT, 1521},
    {WIDTH_BACK, 1522},
};

class Wear : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test in this fixture runs under this instruction option.
        SetDetectOption(L"INSTRUCTION", L"ЦДИ-436/р");
        VSingleton<VCalcOptions>::SetInitialized();
    }

    // The generated ride with four curves and the channels above, saved as
    // a data file and opened again; the codes of `leftOut` are not stored.
    std::unique_ptr<VDataSet> OpenRide(std::initializer_list<int32_t> leftOut = {})
    {
        auto ride = MakeGeneratedDataSet(VGeneratedRide{2, 4, false});
        AddStoredKinds(*ride);
        const uint64_t n = ride->GetPointCount();
        for (const Channel& c : kChannels) {
            VParameter& p = ride->GetParameter(c.code);
            // Every point gets the channel's constant; MarkChanged is needed for the channel to be
            // saved.
            p.Create(n, 0, c.value);
            ride->MarkChanged(c.code);
        }
        // Unloaded and no longer marked changed, these codes are left out of the saved file, which
        // is how tests make an input missing.
        for (const int32_t code : leftOut) {
            ride->GetParameter(code).Unload();
            ride->ClearChanged(code);
        }
        // files_ gives each call its own file name, since some tests open two rides.
        const std::wstring path = dir_.wfile(L"ride" + std::to_wstring(files_++) + L".vzt");
        EXPECT_TRUE(SaveGeneratedDataFile(*ride, path)) << ride->GetLastMessage();
        auto ds = std::make_unique<VDataSet>();
        EXPECT_TRUE(ds->Open(VFileName(path), 1)) << ds->GetLastMessage();
        return ds;
    }

    static void SetOption(VDataSet& ds, const std::wstring& name, const std::wstring& value)
    {
        // Works on a copy and then sets it, instead of editing the options the dataset already
        // holds.
        auto options = std::make_shared<VDetectOptions>(ds.GetDetectOptions());
        options->GetOption(name).SetValue(value);
        ds.SetDetectOptions(options);
    }

    ScopedOptions scoped_;
    TempDir dir_;
    int files_ = 0;
};

// Returns the constant of a kChannels code, and 0 for any other code.
float ValueOf(int32_t code)
{
    for (const Channel& c : kChannels)
        if (c.code == code)
            return c.value;
    return 0;
}

// Orientation -1 loads the right rail, any other turn the left one; the
// unloaded rail is the other one; straight track is 0 and never corrupt.
TEST_F(Wear, EachCodeTakesTheRailOfTheCurvesTurn)
{
    struct Case {
        int32_t code;
        const wchar_t* wearSource;
        int32_t whenRightTurn;  // orientation -1
        int32_t otherwise;
    };
    // On a right turn (orientation -1) the code copies whenRightTurn, and on a left turn it copies
    // otherwise; the unloaded-rail codes swap the sides.
    const Case cases[] = {
        {UNI_WEAR, L"ППР по рабочей грани", PPR_IZN_INT_RIGHT, PPR_IZN_INT_LEFT},
        {UNI_WEAR, L"ППР", PPR_IZN_RIGHT, PPR_IZN_LEFT},
        {UNI_WEAR_UNLOADED, L"ППР по рабочей грани", PPR_IZN_INT_LEFT, PPR_IZN_INT_RIGHT},
        {UNI_WEAR_UNLOADED, L"ППР", PPR_IZN_LEFT, PPR_IZN_RIGHT},
        // The total wear whatever the source says.
        {SUM_WEAR, L"ППР по рабочей грани", PPR_IZN_RIGHT, PPR_IZN_LEFT},
        {WIDTH_CORRECTION_WEAR, L"ППР по рабочей грани", PPR_IZN_INT_RIGHT, PPR_IZN_INT_LEFT},
    };
    auto ds = OpenRide();
    ASSERT_TRUE(ds->Load(CURVE_MARKS));
    const VCurveList& curves = ds->GetCurveList(CURVE_MARKS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Unloading first makes Load recompute with the new options instead of keeping the
        // previous case's result.
        ds->Unload(c.code);
        SetOption(*ds, L"WEAR_SOURCE", c.wearSource);
        // With the P50 correction off, the wear must equal the channel exactly.
        SetOption(*ds, L"USE_P50_CORRECTION", L"Нет");
        ASSERT_TRUE(ds->Load(c.code)) << ds->GetLastMessage();
        const VParameter& wear = ds->GetParameter(c.code);
        const VParameter& right = ds->GetParameter(c.whenRightTurn);
        const VParameter& other = ds->GetParameter(c.otherwise);
        ASSERT_EQ(wear.GetCount(), ds->GetPointCount());
        // Counts points by side: index 0 for right turns, 1 for straight track, 2 for left turns.
        // All three must occur so that every branch is exercised.
        int seen[3] = {0, 0, 0};
        for (uint64_t i = 0; i < wear.GetCount(); ++i) {
            const int o = curves.GetSideAt(i);
            ++seen[o + 1];
            if (o == 0) {
                ASSERT_EQ(wear.GetItem(i), 0.0f) << i;
                ASSERT_FALSE(wear.GetCorrupt(i)) << i;
                continue;
            }
            const VParameter& channel = o == -1 ? right : other;
            ASSERT_EQ(wear.GetItem(i), channel.GetItem(i)) << i;
            ASSERT_EQ(wear.GetCorrupt(i), channel.GetCorrupt(i)) << i;
        }
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        EXPECT_GT(seen[2], 0);
    }
}

// The lighter rail types lose their correction, and a wear below 0 shows as 0.
TEST_F(Wear, RailTypeCorrectionNeverGoesBelowZero)
{
    auto ds = OpenRide();
    VAprinfoRailRecord rail;
    rail.base = -1;
    rail.end = 1e9;
    rail.value = 4;  // 3 mm
    ds->GetAprinfo().railsType.records = {rail};
    SetOption(*ds, L"WEAR_SOURCE", L"ППР");
    // Rail type 4 takes 3 mm off, so on a left turn UNI_WEAR is 11 - 3 = 8 and UNI_WEAR_UNLOADED
    // is 13 - 3 = 10.
    ASSERT_TRUE(ds->Load(UNI_WEAR));
    ASSERT_TRUE(ds->Load(UNI_WEAR_UNLOADED));
    // Only SUM_WEAR is loaded after the change to 5 mm, giving 11 - 5 = 6; the two codes loaded
    // earlier keep the 3 mm result.
    ds->GetAprinfo().railsType.records[0].value = 5;  // 5 mm
    SetOption(*ds, L"WEAR_SOURCE", L"ППР по рабочей грани");
    ASSERT_TRUE(ds->Load(SUM_WEAR));
    const VCurveList& curves = ds->GetCurveList(CURVE_MARKS);
    bool checked = false;
    for (uint64_t i = 0; i < ds->GetPointCount(); ++i) {
        const int o = curves.GetSideAt(i);
        if (o != 1)
            continue;
        ASSERT_EQ(ds->GetParameter(UNI_WEAR).GetItem(i), ValueOf(PPR_IZN_LEFT) - 3) << i;
        ASSERT_EQ(ds->GetParameter(UNI_WEAR_UNLOADED).GetItem(i), ValueOf(PPR_IZN_RIGHT) - 3) << i;
        ASSERT_EQ(ds->GetParameter(SUM_WEAR).GetItem(i), ValueOf(PPR_IZN_LEFT) - 5) << i;
        checked = true;
    }
    EXPECT_TRUE(checked);

    // 2 mm of wear on rail type 5: -3, shown as 0.
    ds->Unload(UNI_WEAR);
    ASSERT_TRUE(ds->Load(PPR_IZN_INT_LEFT));
    for (uint64_t i = 0; i < ds->GetParameter(PPR_IZN_INT_LEFT).GetCount(); ++i)
        ds->GetParameter(PPR_IZN_INT_LEFT).GetItem(i) = 2;
    ASSERT_TRUE(ds->Load(UNI_WEAR));
    for (uint64_t i = 0; i < ds->GetPointCount(); ++i) {
        if (curves.GetSideAt(i) == 1) {
            ASSERT_EQ(ds->GetParameter(UNI_WEAR).GetItem(i), 0.0f) << i;
        }
    }
}

TEST_F(Wear, MissingChannelsAreWarnedAndFlagged)
{
    // Without PPR_IZN_INT_RIGHT the load still succeeds but logs two warnings, and right-turn
    // points are 0 and flagged corrupt.
    auto ds = OpenRide({PPR_IZN_INT_RIGHT});
    LogCapture log;
    ASSERT_TRUE(ds->Load(UNI_WEAR)) << ds->GetLastMessage();
    EXPECT_TRUE(log.Has(L"Не загружен износ: " + std::wstring(GetParameterName(PPR_IZN_INT_RIGHT))));
    EXPECT_TRUE(log.Has(L"Износ по нагруженной нити: используются данные ППР износа внутренней грани"));
    const VCurveList& curves = ds->GetCurveList(CURVE_MARKS);
    const VParameter& wear = ds->GetParameter(UNI_WEAR);
    for (uint64_t i = 0; i < wear.GetCount(); ++i) {
        if (curves.GetSideAt(i) == -1) {
            ASSERT_EQ(wear.GetItem(i), 0.0f) << i;
            ASSERT_TRUE(wear.GetCorrupt(i)) << i;
        }
    }
}

// The gauge-correction wear falls back to the standard sensors when the
// chosen source lacks a channel, and warns when its source differs.
TEST_F(Wear, GaugeCorrectionWearFallsBackToTheStandardSensors)
{
    // With PPR_IZN_EXT_LEFT missing, the gauge-correction wear takes WEAR_RIGHT (19) on right
    // turns, WEAR_LEFT (17) on left turns and 0 on straight track, and it warns that its source
    // differs.
    auto ds = OpenRide({PPR_IZN_EXT_LEFT});
    SetOption(*ds, L"WEAR_SOURCE", L"ППР");
    SetOption(*ds, L"USE_P50_CORRECTION", L"Нет");
    LogCapture log;
    ASSERT_TRUE(ds->Load(WIDTH_CORRECTION_WEAR)) << ds->GetLastMessage();
    EXPECT_TRUE(log.Has(L"Настройка источника износа для вычисления поправки к ШК отличается от основной настройки."));
    const VCurveList& curves = ds->GetCurveList(CURVE_MARKS);
    for (uint64_t i = 0; i < ds->GetPointCount(); ++i) {
        const int o = curves.GetSideAt(i);
        const float expected = o == 0 ? 0 : o == -1 ? ValueOf(WEAR_RIGHT) : ValueOf(WEAR_LEFT);
        ASSERT_EQ(ds->GetParameter(WIDTH_CORRECTION_WEAR).GetItem(i), expected) << i;
    }

    // Without the standard sensors either, the code fails with the reason.
    auto bare = OpenRide({PPR_IZN_EXT_LEFT, WEAR_RIGHT});
    EXPECT_FALSE(bare->Load(WIDTH_CORRECTION_WEAR));
    EXPECT_EQ(bare->GetLastMessage(), L"Не загружен параметр: " + std::wstring(GetParameterName(WIDTH_CORRECTION_WEAR)) +
                                          L" (Необходимый параметр не загружен)");

    // The total wear as the source needs only its own pair.
    SetCalcOption(L"WIDTH_CORRECTION_WEAR_SOURCE", L"ППР");
    // The changed calc option reaches the dataset through a new snapshot; the total-wear pair is
    // present, so right turns give 13.
    bare->SetCalcOptions(VSingleton<VCalcOptions>::Snapshot());
    ASSERT_TRUE(bare->Load(WIDTH_CORRECTION_WEAR)) << bare->GetLastMessage();
    const VCurveList& bareCurves = bare->GetCurveList(CURVE_MARKS);
    for (uint64_t i = 0; i < bare->GetPointCount(); ++i) {
        if (bareCurves.GetSideAt(i) == -1) {
            ASSERT_EQ(bare->GetParameter(WIDTH_CORRECTION_WEAR).GetItem(i), ValueOf(PPR_IZN_RIGHT)) << i;
        }
    }
}

TEST_F(Wear, ReducedWearIsVerticalPlusHalfTheSideWear)
{
    auto ds = OpenRide();
    ASSERT_TRUE(ds->Load(REDUCED_WEAR_LEFT)) << ds->GetLastMessage();
    ASSERT_TRUE(ds->Load(REDUCED_WEAR_RIGHT)) << ds->GetLastMessage();
    const VParameter& total = ds->GetParameter(PPR_IZN_LEFT);
    for (uint64_t i = 0; i < ds->GetPointCount(); ++i) {
        // Left: 3 + 11 × 0.5 = 8.5; right: 4 + 13 × 0.5 = 10.5. A point is corrupt when either
        // input is.
        ASSERT_EQ(ds->GetParameter(REDUCED_WEAR_LEFT).GetItem(i), 3 + 11 * 0.5f) << i;
        ASSERT_EQ(ds->GetParameter(REDUCED_WEAR_RIGHT).GetItem(i), 4 + 13 * 0.5f) << i;
        ASSERT_EQ(ds->GetParameter(REDUCED_WEAR_LEFT).GetCorrupt(i),
                  total.GetCorrupt(i) || ds->GetParameter(PPR_IZN_VERT_LEFT).GetCorrupt(i))
            << i;
    }

    // Each side needs only its own pair: without the right vertical channel the right side fails,
    // and the left side still loads.
    auto missing = OpenRide({PPR_IZN_VERT_RIGHT});
    EXPECT_FALSE(missing->Load(REDUCED_WEAR_RIGHT));
    EXPECT_EQ(missing->GetLastMessage(), L"Не загружен параметр: " + std::wstring(GetParameterName(REDUCED_WEAR_RIGHT)) +
                                             L" (Необходимый параметр не загружен)");
    EXPECT_FALSE(missing->IsLoaded(REDUCED_WEAR_RIGHT));
    EXPECT_TRUE(missing->Load(REDUCED_WEAR_LEFT));
}

TEST_F(Wear, ActiveWidthCopiesTheChosenGaugeChannel)
{
    struct Case {
        const wchar_t* source;
        int32_t direction;
        int32_t channel;
    };
    // In auto mode, direction 0 gives WIDTH, 1 gives WIDTH_BACK and -1 gives WIDTH_FRONT; a named
    // source picks its channel.
    const Case cases[] = {
        {L"авто", 0, WIDTH},         {L"авто", 1, WIDTH_BACK},     {L"авто", -1, WIDTH_FRONT},
        {L"ППР", 1, PPR_WIDTH},      {L"спереди", 1, WIDTH_FRONT}, {L"сзади", -1, WIDTH_BACK},
        {L"стандарт", 1, WIDTH},
    };
    auto ds = OpenRide();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.source) + L" " + std::to_wstring(c.direction));
        // Unloaded each time so the new source and direction are used.
        ds->Unload(ACTIVE_WIDTH);
        SetOption(*ds, L"WIDTH_SOURCE", c.source);
        ds->SetMovementDirection(c.direction);
        LogCapture log;
        ASSERT_TRUE(ds->Load(ACTIVE_WIDTH)) << ds->GetLastMessage();
        EXPECT_TRUE(log.Has(L"Активный канал ШК: " + std::wstring(GetParameterName(c.channel))));
        const VParameter& channel = ds->GetParameter(c.channel);
        // Compares the whole value data at once; the corrupt flags are compared one point at a
        // time below.
        EXPECT_EQ(ds->GetParameter(ACTIVE_WIDTH).GetData(), channel.GetData());
        for (uint64_t i = 0; i < channel.GetCount(); ++i)
            ASSERT_EQ(ds->GetParameter(ACTIVE_WIDTH).GetCorrupt(i), channel.GetCorrupt(i)) << i;
    }

    // With PPR chosen and PPR_WIDTH left out, the load fails and ACTIVE_WIDTH stays unloaded.
    auto missing = OpenRide({PPR_WIDTH});
    SetOption(*missing, L"WIDTH_SOURCE", L"ППР");
    EXPECT_FALSE(missing->Load(ACTIVE_WIDTH));
    EXPECT_FALSE(missing->IsLoaded(ACTIVE_WIDTH));
}

}  // namespace

}  // namespace wear_test
