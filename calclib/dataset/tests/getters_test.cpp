/*
 * Tests the data set's typed getters: which codes each getter accepts, the exception texts for the
 * rest, and which codes share one member. It also covers how the gap-list getters follow the
 * ZAZOR_SOURCE option, plus a few small services and file calls. Catch turns each failure into a
 * value, so every case compares the message and the details of the thrown VSimpleException.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "baselib/exception.h"
#include "baselib/testing/tempdir.h"
#include "calclib/dataset/dataset.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/options/testing/scopedoptions.h"
#include "vztlib/paramtypes.h"

namespace getters_test {

namespace {

struct Thrown {
    std::wstring message;
    std::wstring details;
};

// The exception a call throws; an empty message when it throws none.
Thrown Catch(const std::function<void()>& call)
{
    // Only VSimpleException is caught; any other exception escapes and fails the test. A call that
    // returns normally gives two empty strings.
    try {
        call();
    } catch (const VSimpleException& e) {
        return Thrown{e.GetDescription(), e.GetDetails()};
    }
    return Thrown{};
}

class Getters : public ::testing::Test {
protected:
    // Declared before ds_, so the scoped options are built before the data set and destroyed after
    // it.
    testing_support::ScopedOptions options_;
    VDataSet ds_;
};

}  // namespace

TEST_F(Getters, WrongCodesThrowTheirForms)
{
    struct Case {
        const char* what;
        std::function<void(VDataSet&)> call;
        const wchar_t* message;
        const wchar_t* details;
    } cases[] = {
        {"WAY_COORD", [](VDataSet& d) { d.GetParameter(WAY_COORD); },
         L"Параметр WAY_COORD не может быть возвращен как VParameter", L""},
        {"OVRS3", [](VDataSet& d) { d.GetParameter(OVRS3); }, L"Параметр OVRS3 не может быть возвращен как VParameter",
         L""},
        {"ANP_REAL pass", [](VDataSet& d) { d.GetParameter(ANP_REAL, 0); }, L"Некорректный код параметра",
         L"Фактическое Анп для скорости пасс"},
        {"PSI_REAL freight", [](VDataSet& d) { d.GetParameter(PSI_REAL, 1); }, L"Некорректный код параметра",
         L"Скорость нарастания Анп для скорости груз"},
        {"double", [](VDataSet& d) { d.GetDoubleParameter(KURS); },
         L"Параметр KURS не может быть возвращен как VDoubleParameter", L""},
        {"ulong", [](VDataSet& d) { d.GetUlongParameter(KURS); },
         L"Параметр KURS не может быть возвращен как VUlongParameter", L""},
        {"zero line", [](VDataSet& d) { d.GetZeroLine(KURS); }, L"Параметр KURS не может быть возвращен как VZeroLine",
         L""},
        {"pictures", [](VDataSet& d) { d.GetPictureList(KURS); },
         L"Параметр KURS не может быть возвращен как VPictureList", L""},
        {"gaps", [](VDataSet& d) { d.GetZazorList(KURS); }, L"Параметр KURS не может быть возвращен как VZazorList",
         L""},
        {"curves", [](VDataSet& d) { d.GetCurveList(PROF_MARKS); }, L"Некорректный код параметра", L"(24)"},
        {"plan elements", [](VDataSet& d) { d.GetPlanElemList(CURVE_MARKS); }, L"Некорректный код параметра", L"(22)"},
        {"alt plan elements", [](VDataSet& d) { d.GetAltPlanElemList(PLAN); }, L"Некорректный код параметра", L"(91)"},
        {"ideal plan", [](VDataSet& d) { d.GetIdealPlan(PLAN); }, L"Некорректный код параметра", L"(91)"},
        {"alt ideal plan", [](VDataSet& d) { d.GetAltIdealPlan(96); }, L"Некорректный код параметра", L"(96)"},
        {"plan offset", [](VDataSet& d) { d.GetPlanOffset(97); }, L"Некорректный код параметра", L"(97)"},
    };
    // For ANP_REAL and PSI_REAL, the second argument picks the speed category, and the details
    // name it. For the plan getters, the details give the rejected code in parentheses, as the raw
    // codes 96 and 97 show.
    for (const Case& c : cases) {
        const Thrown t = Catch([&] { c.call(ds_); });
        EXPECT_EQ(t.message, c.message) << c.what;
        EXPECT_EQ(t.details, c.details) << c.what;
    }
}

TEST_F(Getters, ServedCodesGiveTheirMembers)
{
    const VParameter& kurs = ds_.GetParameter(KURS);
    EXPECT_EQ(kurs.GetCount(), 0u);
    EXPECT_FALSE(kurs.IsLoaded());
    EXPECT_FALSE(ds_.IsLoaded(KURS));
    // The same code returns the same object every time.
    EXPECT_EQ(&ds_.GetParameter(KURS), &kurs);

    // Some codes are served by subclasses of the getter's return type, checked with dynamic_cast.
    EXPECT_NE(dynamic_cast<VCourse*>(&ds_.GetParameter(COURSE)), nullptr);
    EXPECT_NE(dynamic_cast<VCourseRich*>(&ds_.GetParameter(COURSE_RIGHT)), nullptr);
    // PLAN_OFFSET and MODEL_PLAN_OFFSET differ in the model flag, and GetParameter reaches the
    // same PLAN_OFFSET object.
    EXPECT_EQ(ds_.GetPlanOffset(PLAN_OFFSET).GetModel(), 0);
    EXPECT_EQ(ds_.GetPlanOffset(MODEL_PLAN_OFFSET).GetModel(), 1);
    EXPECT_EQ(&ds_.GetPlanOffset(PLAN_OFFSET), &ds_.GetParameter(PLAN_OFFSET));
    EXPECT_EQ(ds_.GetIdealPlan(MODEL_IDEAL_PLAN).GetModel(), 1);
    // The main and alternative ideal plans, the two plan element lists and the two curve lists are
    // separate objects.
    EXPECT_NE(&ds_.GetIdealPlan(IDEAL_PLAN), &ds_.GetAltIdealPlan(IDEAL_PLAN));
    EXPECT_NE(&ds_.GetPlanElemList(PLAN_ELEM_LIST), &ds_.GetAltPlanElemList(PLAN_ELEM_LIST));
    EXPECT_NE(&ds_.GetCurveList(CURVE_MARKS), &ds_.GetCurveList(MODEL_CURVES));
    EXPECT_NE(dynamic_cast<VDPPData*>(&ds_.GetUlongParameter(DPP)), nullptr);
    EXPECT_EQ(dynamic_cast<VDPPData*>(&ds_.GetUlongParameter(LOCAL_TIME)), nullptr);
    // The track-measure pictures are saved, so they must be reachable.
    EXPECT_NE(&ds_.GetPictureList(TRACKMEASURE), &ds_.GetPictureList(PICTURES));
    // Derived overstep lists carry their side and base, here 1 and 15.
    EXPECT_EQ(ds_.GetDerivedOversteps(IMPULSE_RIGHT_OVERSTEP07).side, 1);
    EXPECT_EQ(ds_.GetDerivedOversteps(IMPULSE_LEFT_OVERSTEP15).base, 15);

    // Exactly the float codes of the two tables, besides the per-category two.
    int served = 0;
    // Every code below kAllParameterCodes goes through GetParameter, except ANP_REAL and PSI_REAL,
    // which need a category. Codes that throw are not counted, so serving one code more or one
    // less changes the total.
    for (int32_t code = 0; code < kAllParameterCodes; ++code) {
        if (code == ANP_REAL || code == PSI_REAL)
            continue;
        if (Catch([&] { ds_.GetParameter(code); }).message.empty())
            ++served;
    }
    EXPECT_EQ(served, 84 + 54);
}

TEST_F(Getters, GapListsFollowTheSourceOption)
{
    struct Case {
        const wchar_t* source;
        int32_t left, right;
    } cases[] = {{L"стандарт", ZAZOR_LEFT, ZAZOR_RIGHT},
                 {L"ППР", PPR_ZAZOR_LEFT, PPR_ZAZOR_RIGHT},
                 {L"Орбелиск", RA_ZAZOR_LEFT, RA_ZAZOR_RIGHT}};
    // Each ZAZOR_SOURCE value maps the joint codes, as well as the left and right getters, to one
    // pair of gap lists.
    for (const Case& c : cases) {
        auto options = std::make_shared<VDetectOptions>();
        testing_support::SetOptionValue(*options, L"ZAZOR_SOURCE", c.source);
        ds_.SetDetectOptions(options);
        EXPECT_EQ(&ds_.GetZazorList(JOINTS_LEFT), &ds_.GetZazorList(c.left)) << c.source;
        EXPECT_EQ(&ds_.GetZazorList(JOINTS_RIGHT), &ds_.GetZazorList(c.right)) << c.source;
        EXPECT_EQ(&ds_.GetLeftZazorList(), &ds_.GetZazorList(c.left)) << c.source;
        EXPECT_EQ(&ds_.GetRightZazorList(), &ds_.GetZazorList(c.right)) << c.source;
    }
    auto other = std::make_shared<VDetectOptions>();
    testing_support::SetOptionValue(*other, L"ZAZOR_SOURCE", L"другой");
    ds_.SetDetectOptions(other);
    // A null pointer is refused with an exception, and the earlier options stay in place, so the
    // unknown source still applies.
    EXPECT_EQ(Catch([&] { ds_.SetDetectOptions(nullptr); }).message, L"Null pointer");
    const Thrown t = Catch([&] { ds_.GetRightZazorList(); });
    // An unknown source maps to no code, so the message has an empty name between its two spaces.
    EXPECT_EQ(t.message, L"Параметр  не может быть возвращен как VZazorList");
}

TEST_F(Getters, SmallServices)
{
    // The reason is added in parentheses only when it is not empty.
    EXPECT_EQ(VDataSet::MakeNotLoadedMessage(CURVE_MARKS, L""), L"Не загружен параметр: Кривые");
    EXPECT_EQ(VDataSet::MakeNotLoadedMessage(CURVE_MARKS, L"reason"), L"Не загружен параметр: Кривые (reason)");

    EXPECT_FALSE(ds_.IsChanged(HISTORY));
    ds_.AddHistoryRecord(L"проверено");
    // The overload with a code stores it; this record, added second, is item 1.
    ds_.AddHistoryRecord(7, L"запись");
    EXPECT_TRUE(ds_.IsChanged(HISTORY));
    EXPECT_TRUE(ds_.IsLoaded(HISTORY));
    ASSERT_EQ(ds_.GetHistory().GetCount(), 2u);
    EXPECT_EQ(ds_.GetHistory().GetItem(1).code, 7);

    EXPECT_EQ(GetCurveDetectionRange(), 2.0);
    EXPECT_EQ(GetMeanParameterBase(), 48.0);
    // Nothing loads the coordinates of a data set without a file.
    EXPECT_EQ(ds_.GetPointCount(), 0u);
}

TEST_F(Getters, CreateFileAndBlockTest)
{
    testing_support::TempDir dir;
    const std::wstring bad = dir.wfile(L"missing/folder/ride.vzt");
    // A file in a folder that does not exist cannot be created. The message quotes the path, and
    // the data set stays NotOpen.
    EXPECT_FALSE(ds_.CreateFile(VFileName(bad)));
    EXPECT_EQ(ds_.GetLastMessage(), L"Не удалось создать файл (" + bad + L")");
    EXPECT_EQ(ds_.GetOpenMode(), VDataSet::NotOpen);
    EXPECT_FALSE(ds_.HasBlock(KURS));

    ASSERT_TRUE(ds_.CreateFile(VFileName(dir.wfile(L"ride.vzt"))));
    EXPECT_EQ(ds_.GetOpenMode(), VDataSet::Created);
    EXPECT_TRUE(ds_.GetLastMessage().empty());
    // Creating a file stamps a creation time in the description.
    EXPECT_NE(ds_.GetDescription().GetTime(VDescriptionField::CreationTime).year, 0);
    EXPECT_FALSE(ds_.HasBlock(SITUATION));  // no block type of its own
    VParameter& width = ds_.GetParameter(WIDTH);
    width.Create(10, 0, 1520.0f);
    // Saving WIDTH under its block type makes HasBlock true for WIDTH alone.
    ASSERT_TRUE(width.Save(ds_.GetFile(), GetParameterBlockType(WIDTH)));
    EXPECT_TRUE(ds_.HasBlock(WIDTH));
    EXPECT_FALSE(ds_.HasBlock(WIDTH_FRONT));
}

}  // namespace getters_test
