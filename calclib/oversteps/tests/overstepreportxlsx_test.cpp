/*
 * Tests for VOverstepReportXLSX. The stage is built on a folder, the base name "ride", detect
 * options and a fake track situation, and is fed kilometres through Put. When the stage is
 * destroyed it writes ride_oversteps.xlsx, ride_control.xlsx and ride_km.xlsx, which the tests
 * read back with ReadXlsxSheet. Each test therefore closes the stage's block before reading, so
 * the destructor has run. The tests cover the kilometre rows and their checked share, the
 * deviation and control rows, that the stage lets go of the deviations it was handed, and how a
 * folder or file that cannot be written is logged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/intake/mvparameter.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "calclib/oversteps/overstep_types.h"
#include "calclib/oversteps/overstepreportxlsx.h"
#include "calclib/oversteps/testing/fakes.h"
#include "calclib/oversteps/testing/xlsxreader.h"

namespace overstepreportxlsx_test {

using testing_support::FakeTrackSituation;
using testing_support::ReadXlsxSheet;
using testing_support::RowTexts;
using testing_support::XlsxSheet;

namespace {

// Kilometres 1 [0, 700) first, 2 [700, 1800), 3 [1800, 2650) last, 4 of no
// length at 2650; the km index is the kilometre's number.
FakeTrackSituation MakeSituation()
{
    // Each kilometre's base coordinate answers GetKmDivisionIndex with its own number. IsLastKm
    // answers true for kilometre 3 and false for kilometre 4, through Only, and every kilometre
    // reports speeds 120/80.
    FakeTrackSituation s;
    // Kilometre 4 begins and ends at 2650, so its len is 0; CheckedShareByWeightLength uses it as
    // the empty case.
    const double bounds[][2] = {{0, 700}, {700, 1800}, {1800, 2650}, {2650, 2650}};
    for (int km = 1; km <= 4; ++km) {
        VAprinfoKmRecord record;
        record.km = km;
        record.base = bounds[km - 1][0];
        record.end = bounds[km - 1][1];
        // For example, kilometre 3 gives 2650 - 1800 = 850.
        record.len = record.end - record.base;
        s.kms[km] = record;
        s.Set(&VTrackSituation::GetKmDivisionIndex, static_cast<uint64_t>(km), record.base);
    }
    s.Set(&VTrackSituation::GetMaxSpeeds, VSpeeds(120, 80));
    s.Set(&VTrackSituation::IsLastKm, true, FakeTrackSituation::Only(3));
    s.Set(&VTrackSituation::IsLastKm, false, FakeTrackSituation::Only(4));
    return s;
}

// Both the raw and the corrected coordinate get the same value, so whichever one the stage reads
// gives the same place.
std::shared_ptr<VMvParameter> Frame(double coord)
{
    auto f = std::make_shared<VMvParameter>();
    f->absCoord = f->correctedAbsCoord = coord;
    f->speed = 60;
    return f;
}

// These defaults describe a plain deviation of 12 with 1 point at 100 m. Tests override only the
// fields they need, with designated initializers.
struct Dev {
    uint32_t word = 1;
    double coord = 100;
    int64_t degree = 2;
    double value = 12;
    double norm = 0;
    int penalty = 1;
    VSpeeds speeds = VSpeeds(120, 80);
    bool restricts = false;
    const wchar_t* excluded = nullptr;
    const wchar_t* comment = nullptr;
};

std::shared_ptr<VBasicOverstep> Make(const Dev& d)
{
    VOverstepData data;
    data.type = d.word;
    data.begin = data.end = data.coord = d.coord;
    // The kilometre is 1 plus the truncated thousands and the metre is the remainder. For example,
    // 1500 gives kilometre 2, metre 500, and 122456.6 gives kilometre 123, metre 456.6, which the
    // control sheet shows as "123;457".
    data.wayCoord = VWayCoord(1 + static_cast<int32_t>(d.coord / 1000), static_cast<float>(std::fmod(d.coord, 1000)));
    data.degree = d.degree;
    data.value = d.value;
    data.norm = d.norm;
    data.length = 5;
    data.time = 1.5;
    data.prkSpeeds = d.speeds;
    // Without restricts, restrictedSpeeds keeps its default; the kilometre sheet prints that
    // default as VSpeeds().ToShortString().
    if (d.restricts)
        data.restrictedSpeeds = VSpeeds(60, 60);
    auto o = std::make_shared<VOverstepAnalysis>(data, 1, 1, d.penalty);
    // The comment shows up in the last column of the deviation and kilometre sheets.
    if (d.comment)
        o->AddComment(d.comment);
    if (d.excluded)
        o->Exclude(d.excluded);
    return o;
}

// The VPS value reappears as text in column 6 of the deviation sheet. firstLastWeight picks the
// "Да" or "Нет" value of KM_WEIGHT_KVLP_STYLE.
std::shared_ptr<const VDetectOptions> Options(const wchar_t* instruction, bool firstLastWeight = false)
{
    auto options = std::make_shared<VDetectOptions>();
    options->GetOption(L"INSTRUCTION").SetValue(instruction);
    options->GetOption(L"KM_WEIGHT_KVLP_STYLE").SetValue(firstLastWeight ? L"Да" : L"Нет");
    options->GetOption(L"VPS").SetValue(L"ВПС-7");
    return options;
}

class OverstepReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With the zone fixed to UTC, the 1.5 s stored in each deviation prints as "01.01.1970
        // 00:00:01:500" on any machine.
        setenv("TZ", "UTC", 1);
        tzset();
    }

    // Kilometre km measured from `from` to `to`.
    std::shared_ptr<VMVKmData> Km(int km, double from, double to, int instruction = 2,
                                  std::vector<std::shared_ptr<VBasicOverstep>> oversteps = {})
    {
        // The two frames at from and to set the inspected span. For example, kilometre 3 measured
        // from 1800 to 2645 covers 845 m.
        auto data = std::make_shared<VMVKmData>(km, from, situation, instruction);
        data->AddFrame(Frame(from));
        data->AddFrame(Frame(to));
        for (auto& o : oversteps)
            data->AddOverstep(o);
        return data;
    }

    // Every workbook is named "ride" plus a suffix inside the temporary folder.
    XlsxSheet Read(const char* suffix) const { return ReadXlsxSheet(dir.file(std::string("ride") + suffix)); }

    // Each test gets a fresh situation, and the stages hold it by reference.
    FakeTrackSituation situation = MakeSituation();
    testing_support::TempDir dir;
};

}  // namespace

// With the first and last kilometres weighed as 1000 m: the last of 850 m
// inspected over 845 m is 0.845 of a kilometre, the first of 700 m 0.7, a
// middle one against its own length 1; one of no length is 0, not a
// division by zero.
TEST_F(OverstepReport, CheckedShareByWeightLength)
{
    // Each case is the weighting switch, the policy passed as the stage's last argument, and the
    // shares expected for kilometres 1 to 4. The 0.994 is 845/850 to three places, and 1.1 is the
    // 1100 m middle kilometre against 1000 m.
    const struct {
        bool firstLast;
        int policy;
        double first, middle, last, empty;
    } cases[] = {
        {true, 0, 0.7, 1, 0.845, 0},
        {true, 1, 0.7, 1, 0.845, 0},
        {false, 0, 1, 1, 0.994, 0},
        {false, 1, 0.7, 1.1, 0.845, 0},
        {false, 2, 0.7, 1, 0.845, 0},
        {false, 3, 1, 1, 0.994, 0},
    };
    // Each case writes the same three files again, and the inner block ends the stage before the
    // kilometre workbook is read.
    for (const auto& c : cases) {
        {
            VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦДИ-436/р", c.firstLast), situation, c.policy);
            stage.Put(Km(1, 0, 699.5));
            stage.Put(Km(2, 700, 1799.5));
            stage.Put(Km(3, 1800, 2645));
            stage.Put(Km(4, 2650, 2650));
            // GetKmRows already holds the rows before the stage is destroyed.
            const auto& rows = stage.GetKmRows();
            ASSERT_EQ(rows.size(), 4u);
            EXPECT_EQ(rows[0].checkedShare, c.first) << c.firstLast << " " << c.policy;
            EXPECT_EQ(rows[1].checkedShare, c.middle) << c.firstLast << " " << c.policy;
            EXPECT_EQ(rows[2].checkedShare, c.last) << c.firstLast << " " << c.policy;
            EXPECT_EQ(rows[3].checkedShare, c.empty) << c.firstLast << " " << c.policy;
        }
        const XlsxSheet km = Read("_km.xlsx");
        // The sheet has one header row and one row per kilometre, including the one of no length.
        ASSERT_EQ(km.size(), 5u);
        EXPECT_EQ(RowTexts(km, 0), (std::vector<std::wstring>{L"№ км", L"Пров. км", L"Длина", L"Баллы (ГРК)",
                                                              L"Баллы (крив.)", L"Баллы (доп.)", L"Скорости",
                                                              L"Ограничения", L"Оценка", L"Комментарий"}));
        // Row 3 is kilometre 3. Its number is a numeric cell, and its length column shows 845, not
        // the kilometre's 850.
        EXPECT_TRUE(km[3][0].number);
        EXPECT_EQ(km[3][0].value, 3);
        EXPECT_EQ(km[3][1].value, c.last);
        EXPECT_EQ(km[3][2].value, 845);
        EXPECT_EQ(km[1][2].value, 700);
    }
}

// The mark letters of the point marks, and "-" for a kilometre that is not
// assessed; the points, speeds, restrictions and description of each row.
TEST_F(OverstepReport, KilometreRows)
{
    {
        VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦДИ-436/р"), situation, 0);
        // This kilometre holds a 40-point deviation plus word 10035 of degree 0, pushed in front.
        // Its row must show "-", 0 points and the comment "отказ ГРК ".
        auto corrupt = Km(2, 700, 1799.5, 2, {Make({.word = 1, .coord = 800, .penalty = 40})});
        corrupt->PushFrontOverstep(Make({.word = 10035, .coord = 700, .degree = 0, .penalty = 0}));
        // Totals of 5, 6, 25, 26, 100 and 101 points (3 on curves and 2
        // additional ones with each), and a restricting deviation.
        const struct {
            int points;
            bool restricts;
        } marks[] = {{0, false}, {1, false}, {20, false}, {21, false}, {95, false}, {96, false}, {100, true}};
        for (const auto& m : marks)
            stage.Put(Km(2, 700, 1799.5, 2,
                         {Make({.word = 1, .coord = 800, .penalty = m.points, .restricts = m.restricts}),
                          Make({.word = 56, .coord = 900, .penalty = 3}), Make({.word = 4, .coord = 950, .penalty = 2})}));
        stage.Put(corrupt);
    }
    const XlsxSheet km = Read("_km.xlsx");
    ASSERT_EQ(km.size(), 9u);
    // Rows 1 to 7 follow marks in order and row 8 is the corrupt kilometre. The totals 5/6, 25/26
    // and 100/101 sit on either side of a change of letter.
    const wchar_t* letters[] = {L"О", L"Х", L"Х", L"У", L"У", L"Н", L"Н", L"-"};
    for (size_t row = 1; row < km.size(); ++row)
        EXPECT_EQ(km[row][8].text, letters[row - 1]) << row;
    // The points of word 1 go to column 3, those of word 56 to column 4 and those of word 4 to
    // column 5.
    EXPECT_EQ(km[2][3].value, 1);
    EXPECT_EQ(km[1][4].value, 3);
    EXPECT_EQ(km[1][5].value, 2);
    // The speeds cell is text, not a number.
    EXPECT_FALSE(km[1][6].number);
    EXPECT_EQ(km[1][6].text, VSpeeds(120, 80).ToShortString());
    EXPECT_EQ(km[1][7].text, VSpeeds().ToShortString());
    // Row 7 is the restricting deviation, so it shows 60/60 as its restriction.
    EXPECT_EQ(km[7][7].text, VSpeeds(60, 60).ToShortString());
    EXPECT_EQ(km[8][9].text, L"отказ ГРК ");
    // The corrupt kilometre scores 0 even though it holds a 40-point deviation.
    EXPECT_EQ(km[8][3].value, 0);
}

// Speeds only in categories 0 and 1: two speed and two restriction columns,
// "Радиус" in column 20; deviations listed by place, the excluded ones only
// for the two reasons that keep them.
TEST_F(OverstepReport, DeviationWorkbook)
{
    // A deviation carrying both flags is listed with the prefix "м ис " before its short name.
    const uint32_t F1 = OVERSTEP_FLAG1, F2 = OVERSTEP_FLAG2;
    {
        VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦДИ-436/р"), situation, 0);
        // Of the four excluded deviations, only those at 1100 and 1200 stay in the sheet. The ones
        // at 1000 and 1300 are dropped, and words 7 and 44 do not appear here.
        stage.Put(Km(2, 700, 1799.5, 2,
                     {Make({.word = 13, .coord = 1500, .value = 41, .norm = 35, .penalty = 100, .restricts = true,
                            .comment = L"t+"}),
                      Make({.word = F1 | F2 | 5, .coord = 900, .penalty = 7}),
                      Make({.word = 11, .coord = 1000, .excluded = L"Стрелка или уравнительный прибор"}),
                      Make({.word = 11, .coord = 1100, .excluded = L"Не оценивается"}),
                      Make({.word = 11, .coord = 1200, .excluded = L"Близкое к предельному"}),
                      Make({.word = 11, .coord = 1300, .excluded = L"Км исключен из оценки"}),
                      Make({.word = 7, .coord = 1400}), Make({.word = 44, .coord = 1450})}));
        // Kilometre 1 is put after kilometre 2, yet its deviation at 300 comes first, because rows
        // follow place, not arrival.
        stage.Put(Km(1, 0, 699.5, 2, {Make({.word = 2, .coord = 300})}));
    }
    const XlsxSheet sheet = Read("_oversteps.xlsx");
    ASSERT_EQ(sheet.size(), 6u);
    const std::vector<std::wstring> headers = RowTexts(sheet, 0);
    // The 24 columns are 16 fixed ones, two speed columns, two restriction columns and four more
    // ending in "Комментарий".
    ASSERT_EQ(headers.size(), 24u);
    EXPECT_EQ(headers[15], L"Балл");
    EXPECT_EQ(std::vector<std::wstring>(headers.begin() + 16, headers.begin() + 20),
              (std::vector<std::wstring>{L"Скор. " + GetTrainCategoryName(0), L"Скор. " + GetTrainCategoryName(1),
                                         L"Огр. " + GetTrainCategoryName(0), L"Огр. " + GetTrainCategoryName(1)}));
    EXPECT_EQ(headers[20], L"Радиус");
    EXPECT_EQ(headers[23], L"Комментарий");

    // By place: 300, 900, 1100, 1200, 1500 (the fake puts kilometre 1 at 0).
    const wchar_t* metres[] = {L"300", L"900", L"100", L"200", L"500"};
    for (size_t row = 1; row < sheet.size(); ++row)
        EXPECT_EQ(sheet[row][9].text, metres[row - 1]) << row;
    EXPECT_EQ(sheet[1][10].text, GetOverstepShortName(2));
    EXPECT_EQ(sheet[2][10].text, L"м ис " + GetOverstepShortName(5));
    EXPECT_EQ(sheet[2][15].value, 7);
    // Row 3 is the excluded deviation at 1100; its degree cell is empty.
    EXPECT_EQ(sheet[3][14].text, L"");  // excluded: no degree
    EXPECT_EQ(sheet[5][10].text, GetOverstepShortName(13));
    EXPECT_EQ(sheet[5][6].text, L"ВПС-7");
    EXPECT_EQ(sheet[5][5].text, L"01.01.1970 00:00:01:500");
    EXPECT_TRUE(sheet[5][11].number);
    // Columns 11 to 14 hold the norm 35, the value 41, the length 5 set in Make and the degree as
    // text.
    EXPECT_EQ(sheet[5][11].value, 35);
    EXPECT_EQ(sheet[5][12].value, 41);
    EXPECT_EQ(sheet[5][13].value, 5);
    EXPECT_EQ(sheet[5][14].text, L"2");
    // Columns 16 and 17 are the category speeds and columns 18 and 19 the restriction, 60/60 for
    // this restricting deviation.
    EXPECT_EQ(sheet[5][16].text, L"120");
    EXPECT_EQ(sheet[5][17].text, L"80");
    EXPECT_EQ(sheet[5][18].text, L"60");
    EXPECT_EQ(sheet[5][19].text, L"60");
    // The deviation at 1200 has no restriction, so it prints "-".
    EXPECT_EQ(sheet[4][18].text, L"-");
    EXPECT_EQ(sheet[5][23].text, L"t+");
    EXPECT_EQ(sheet[5][20].text, L"-");
    EXPECT_EQ(sheet[5][22].text, L"-");
}

// Category 2 has columns under every instruction but "ЦДИ-436/р".
TEST_F(OverstepReport, EmptyTrainCategoryUnderInstruction436)
{
    // The speeds carry a third category at 70. Under "ЦДИ-436/р" that category gets no columns (24
    // in all); under "ЦП-617" it adds a speed and a restriction column (26).
    for (const auto& [instruction, columns] : {std::pair{L"ЦДИ-436/р", 24u}, {L"ЦП-617", 26u}}) {
        {
            VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(instruction), situation, 0);
            stage.Put(Km(2, 700, 1799.5, 2, {Make({.word = 1, .coord = 800, .speeds = VSpeeds(120, 80, 70)})}));
        }
        const std::vector<std::wstring> headers = RowTexts(Read("_oversteps.xlsx"), 0);
        ASSERT_EQ(headers.size(), columns) << instruction;
        if (columns == 26u) {
            EXPECT_EQ(headers[18], L"Скор. " + GetTrainCategoryName(2));
            EXPECT_EQ(headers[21], L"Огр. " + GetTrainCategoryName(2));
        }
    }
}

// The control rows: coordinates made when picked (the situation may be gone
// when the workbook is written), the difference in percent of the norm for
// the standard-deviation kinds and plain for the others.
TEST_F(OverstepReport, ControlWorkbook)
{
    {
        // The situation lives on the heap so that it can be destroyed before the stage writes its
        // workbooks.
        auto place = std::make_unique<FakeTrackSituation>(MakeSituation());
        VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦП-617"), *place, 0);
        // This kilometre has no frames and uses instruction 1.
        auto km = std::make_shared<VMVKmData>(2, 700, *place, 1);
        for (const Dev& d : {Dev{.word = 29, .coord = 122500, .value = 2.5, .norm = 2.0, .comment = L"в норме"},
                             Dev{.word = 44, .coord = 122456.6, .value = 2.5, .norm = 2.0},
                             Dev{.word = 44, .coord = 122600, .value = 3, .norm = 0},
                             Dev{.word = 45, .coord = 122700, .value = 2.012, .norm = 2.0},
                             Dev{.word = 45, .coord = 122800, .value = 2.008, .norm = 2.0},
                             Dev{.word = 10038, .coord = 122900, .value = 1.5, .norm = 2.0, .excluded = L"причина"}})
            km->AddOverstep(Make(d));
        stage.Put(km);
        // From here on, the stage can only use what it stored when Put ran.
        place.reset();
    }
    const XlsxSheet sheet = Read("_control.xlsx");
    // There is one row per control deviation, including the excluded word 10038, ordered by place:
    // 122456.6 comes before 122500.
    ASSERT_EQ(sheet.size(), 7u);
    EXPECT_EQ(RowTexts(sheet, 0), (std::vector<std::wstring>{L"№", L"Начало км;м", L"Конец км;м", L"Параметр",
                                                             L"Величина факт/пасп", L"Разница",
                                                             L"Результат контроля"}));
    EXPECT_TRUE(sheet[1][0].number);
    EXPECT_EQ(sheet[1][0].value, 1);
    EXPECT_EQ(sheet[6][0].value, 6);
    // Row 1 is 456.6 m, rounded to 457. Its difference is (2.5 - 2) / 2 = 25% of the norm.
    EXPECT_EQ(RowTexts(sheet, 1), (std::vector<std::wstring>{L"1", L"123;457", L"123;457", GetOverstepShortName(44),
                                                             L"2.5/2", L"25%"}));
    // Word 29 shows the plain difference, 2.5 - 2 = 0.5, followed by its comment.
    EXPECT_EQ(RowTexts(sheet, 2), (std::vector<std::wstring>{L"2", L"123;500", L"123;500", GetOverstepShortName(29),
                                                             L"2.5/2", L"0.5", L"в норме"}));
    // A norm of 0 gives "-" instead of a percentage.
    EXPECT_EQ(sheet[3][5].text, L"-");
    // 0.012 over 2 is 0.6% and shows as "1%"; 0.008 over 2 is 0.4% and shows as "0%", so whole
    // percents are shown.
    EXPECT_EQ(sheet[4][5].text, L"1%");
    EXPECT_EQ(sheet[5][5].text, L"0%");
    // The excluded word 10038 keeps its row with the plain difference, 1.5 - 2.
    EXPECT_EQ(sheet[6][5].text, L"-0.5");
    EXPECT_EQ(sheet[6][3].text, GetOverstepShortName(10038));
}

// The stage keeps its rows, not the deviations: those it was handed go with
// their kilometre, and the workbooks written afterwards still show them.
TEST_F(OverstepReport, ReleasesTheDeviationsItWasHanded)
{
    // Weak pointers watch the deviations without keeping them alive.
    std::vector<std::weak_ptr<VBasicOverstep>> handed;
    {
        VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦП-617"), situation, 0);
        {
            std::vector<std::shared_ptr<VBasicOverstep>> oversteps = {
                Make({.word = 1, .coord = 1500, .comment = L"поздняя"}), Make({.word = 1, .coord = 800}),
                Make({.word = 44, .coord = 900, .value = 2.5, .norm = 2.0, .comment = L"контроль"})};
            handed.assign(oversteps.begin(), oversteps.end());
            // The kilometre is a temporary, so once Put returns nothing outside the stage owns it
            // or its deviations.
            stage.Put(Km(2, 700, 1799.5, 2, std::move(oversteps)));
        }
        for (const auto& o : handed)
            EXPECT_TRUE(o.expired());
        // The two word-1 deviations become deviation rows and the word-44 one becomes a control
        // row.
        EXPECT_EQ(stage.GetOversteps().size(), 2u);
        EXPECT_EQ(stage.GetControlRows().size(), 1u);
    }
    const XlsxSheet oversteps = Read("_oversteps.xlsx");
    ASSERT_EQ(oversteps.size(), 3u);
    EXPECT_EQ(oversteps[1][9].text, L"800");
    // The deviation at 1500 is written as metre 500, after the one at 800, and keeps its comment.
    EXPECT_EQ(oversteps[2][9].text, L"500");
    EXPECT_EQ(oversteps[2][23].text, L"поздняя");
    EXPECT_EQ(RowTexts(Read("_control.xlsx"), 1),
              (std::vector<std::wstring>{L"1", L"1;900", L"1;900", GetOverstepShortName(44), L"2.5/2", L"25%",
                                         L"контроль"}));
}

TEST_F(OverstepReport, EmptyStageWritesHeadersOnly)
{
    { VOverstepReportXLSX stage(dir.wpath() + L"/", L"ride", Options(L"ЦДИ-436/р"), situation, 0); }
    const XlsxSheet oversteps = Read("_oversteps.xlsx");
    ASSERT_EQ(oversteps.size(), 1u);
    // With no deviations there are no speed or restriction columns, so "Радиус" moves from column
    // 20 to 16.
    EXPECT_EQ(oversteps[0].size(), 20u);
    EXPECT_EQ(oversteps[0][16].text, L"Радиус");
    EXPECT_EQ(Read("_control.xlsx").size(), 1u);
    EXPECT_EQ(Read("_km.xlsx").size(), 1u);
    // Nothing but the three workbooks is left behind.
    size_t files = 0;
    // Nothing besides the three workbooks is left, so no temporary file remains.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 3u);
}

// A folder that cannot be written: every workbook fails on its own, is
// logged with its file, and leaves nothing; the destructor returns.
TEST_F(OverstepReport, UnwritableFolderLogsEachWorkbook)
{
    // A plain file named "plain" makes the path "plain/sub" impossible to create as a folder.
    testing_support::WriteBytes(dir.file("plain"), "x");
    const std::wstring folder = dir.wfile(L"plain") + L"/sub";
    testing_support::LogCapture log;
    {
        VOverstepReportXLSX stage(folder, L"ride", Options(L"ЦДИ-436/р"), situation, 0);
        stage.Put(Km(2, 700, 1799.5, 2, {Make({.word = 1, .coord = 800})}));
    }
    const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
    // There is one error per workbook, in the order oversteps, control, kilometres.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find(folder + L"/ride_oversteps.xlsx"), std::wstring::npos) << errors[0];
    EXPECT_NE(errors[1].find(folder + L"/ride_control.xlsx"), std::wstring::npos) << errors[1];
    EXPECT_NE(errors[2].find(folder + L"/ride_km.xlsx"), std::wstring::npos) << errors[2];
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // Only the file "plain" remains in the temporary folder.
    EXPECT_EQ(files, 1u);
}

// A workbook that cannot take its name (a folder is in the way) is logged
// and its temporary file removed; the others are written, and what was
// in the way is left as it was.
TEST_F(OverstepReport, WorkbookThatCannotBeRenamedLeavesTheOthers)
{
    // A folder takes the control workbook's name before the stage is made.
    std::filesystem::create_directory(dir.file("ride_control.xlsx"));
    testing_support::LogCapture log;
    {
        VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦДИ-436/р"), situation, 0);
        stage.Put(Km(2, 700, 1799.5, 2, {Make({.word = 1, .coord = 800}), Make({.word = 44, .coord = 900})}));
    }
    const std::vector<std::wstring> errors = log.TextsAtLevel(VLOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(dir.wfile(L"ride_control.xlsx")), std::wstring::npos) << errors[0];
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("ride_control.xlsx")));
    // No "ride_control.xlsx.tmp" is left next to the folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ride_control.xlsx.tmp")));
    // Each of the other two workbooks has its header and one row.
    EXPECT_EQ(Read("_oversteps.xlsx").size(), 2u);
    EXPECT_EQ(Read("_km.xlsx").size(), 2u);
}

// A kilometre whose place cannot be read adds neither its row nor any of
// its deviations: the error goes to the caller.
TEST_F(OverstepReport, PutThatFailsAddsNothing)
{
    // Every call for a real coordinate throws.
    struct NoCoordinates : FakeTrackSituation {
        VWayCoord GetRealCoord(double) const override { throw std::runtime_error("no coordinates"); }
    };
    NoCoordinates failing;
    // Assigning through the base reference copies the registered answers of the fixture's
    // situation into the subclass.
    static_cast<FakeTrackSituation&>(failing) = situation;
    VOverstepReportXLSX stage(dir.wpath(), L"ride", Options(L"ЦДИ-436/р"), failing, 0);
    EXPECT_THROW(stage.Put(Km(2, 700, 1799.5, 2, {Make({.word = 1, .coord = 800}), Make({.word = 44, .coord = 900})})),
                 std::runtime_error);
    // The throw left the kilometre rows, the deviations and the control rows all empty.
    EXPECT_TRUE(stage.GetKmRows().empty());
    EXPECT_TRUE(stage.GetOversteps().empty());
    EXPECT_TRUE(stage.GetControlRows().empty());
    // Without the word-44 deviation this Put never asks the failing situation for a real
    // coordinate, so the same stage accepts it.
    stage.Put(Km(2, 700, 1799.5, 2, {Make({.word = 1, .coord = 800})}));
    EXPECT_EQ(stage.GetKmRows().size(), 1u);
    EXPECT_EQ(stage.GetOversteps().size(), 1u);
}

}  // namespace overstepreportxlsx_test
