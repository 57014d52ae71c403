/*
 * Builds fixture kilometres of deviations and checks the exact HTML that WriteKmResultHeader and
 * VKmResultRow::ToHtml produce for them. Make turns a Dev description into an analysed deviation
 * placed inside kilometre 12, and Km wraps these in one VMVKmData, so each test varies only the
 * deviations or the kilometre's bounds. The cases cover the per-column counts of second and third
 * degree, the mark letter and row class, a failed kilometre, restriction speeds and the checked
 * share.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep_analysis.h"
#include "reportlib/kmresulttable.h"

namespace kmresulttable_test {

namespace {

// Cases fill these positionally in this order, e.g. {9, 2, 1, 1, 0, false, true} is an excluded
// deviation of type 9 and degree 2; unnamed fields keep these defaults.
struct Dev {
    uint32_t type = 1;
    int64_t degree = 2;
    int64_t amount = 1;
    int group = 1;
    int penalty = 0;
    bool restricts = false;
    bool excluded = false;
};

std::shared_ptr<VBasicOverstep> Make(const Dev& d)
{
    VOverstepData data;
    // Every deviation sits at the same coordinate inside [begin, end) of the fixture kilometre,
    // with order speeds 120/80, so only type, degree, amount, group and penalty differ.
    data.begin = data.end = data.coord = 11050;
    data.wayCoord = VWayCoord(12, 50.0f);
    data.type = d.type;
    data.degree = d.degree;
    data.value = 12;
    data.prkSpeeds = VSpeeds(120, 80);
    // Only a restricting deviation gets restricted speeds 60/80, which GetRestrictionSpeeds later
    // reports for the row.
    if (d.restricts)
        data.restrictedSpeeds = VSpeeds(60, 80);
    auto o = std::make_shared<VOverstepAnalysis>(data, d.group, d.amount, d.penalty);
    if (d.excluded)
        o->Exclude(L"причина");
    return o;
}

// Kilometre 12, [11000.4, 12000.9), one picket, instruction 2, 120/80.
VMVKmData Km(const std::vector<Dev>& devs, double begin = 11000.4, double end = 12000.9)
{
    VMVKmPlace place;
    place.km.km = 12;
    place.km.base = begin;
    place.km.end = end;
    // The absolute begin, end and length are printed as 11000, 12000 and 1000 for the default
    // bounds, the fractions dropped.
    place.km.len = static_cast<float>(end - begin);
    VAprinfoPkRecord pk;
    pk.km = 12;
    pk.pk = 1;
    pk.base = begin;
    pk.end = end;
    pk.len = 100;
    place.km.pk = {pk};
    place.instruction = 2;
    place.maxSpeeds = VSpeeds(120, 80);
    VMVKmData km(place);
    for (const Dev& d : devs)
        km.AddOverstep(Make(d));
    return km;
}

const std::wstring kEmptyPair = L"<td class=center>&nbsp;&nbsp;/&nbsp;&nbsp;</td>";

TEST(KmResultTable, HeadWithTheAbsoluteEndColumn)
{
    EXPECT_EQ(WriteKmResultHeader(),
              L"<thead><tr><th rowspan=2>№ км</th><th rowspan=2>Пров.км</th>"
              L"<th colspan=7>Кол-во отступлений<br>2ст. / 3ст.</th><th rowspan=2>4ст. / сочет.<br>кривые<br>другие</th>"
              L"<th rowspan=2>Баллы ГРК/Крв/Доп</th><th rowspan=2>Оценка</th><th colspan=2>Скорость</th>"
              L"<th rowspan=2>Примечания</th><th rowspan=2>Начало абс.</th><th rowspan=2>Конец абс.</th>"
              L"<th rowspan=2>Длина</th><th rowspan=2>Адм. подчинение</th>\n"
              L"</tr><tr><th>Суж</th><th>Уш</th><th>У</th><th>П</th><th>Пр</th><th>Р</th><th>Итого</th>"
              L"<th>Приказ</th><th>Ограничение</th>\n</thead>\n\n");
}

TEST(KmResultTable, RowOfAFixtureKilometre)
{
    const VMVKmData km = Km({
        {2, 2, 1},                    // Суж
        {2, 3, 2},                    // Суж, counted twice
        {1, 2, 3},                    // Уш
        {5, 3, 1},                    // Пр.лв
        {6, 2, 1},                    // Пр.пр
        {13, 4, 1},                   // Р, fourth degree
        {21, 0, 2, 2},                // Заз.лв, another deviation; 20 extra points
        {9, 2, 1, 1, 0, false, true}, // У, excluded: counted nowhere
        {9, 3, 1},                    // У
        {11, 3, 1, 1, 5},             // П with 5 points
    });
    // Итого adds the single-type pairs: second degree 1 + 3 + 1 = 5 from Суж, Уш and Пр, third
    // degree 2 + 1 + 1 + 1 = 5 from Суж, У, П and Пр; the excluded У and the fourth-degree Р are
    // absent from both.
    EXPECT_EQ(VKmResultRow(km).ToHtml(),
              L"<tr><th>12</th><td class=center>1.000</td>\n"
              L"<td class=center>1&nbsp;/&nbsp;2</td>\n"
              L"<td class=center>3&nbsp;/&nbsp;&nbsp;</td>\n"
              L"<td class=center>&nbsp;&nbsp;/&nbsp;1</td>\n"
              L"<td class=center>&nbsp;&nbsp;/&nbsp;1</td>\n"
                  L"<td class=center>1&nbsp;/&nbsp;1</td>\n" +
                  kEmptyPair + L"\n" +
                  L"<td class=center>5&nbsp;/&nbsp;5</td>\n"
                  L"<td class=center>1&nbsp;/&nbsp;2</td>"
                  L"<td class=center>5/0/20</td><td class=center>Х</td><td class=center>120</td>"
                  L"<td class=center>&nbsp;</td>"
                  L"<td class=left><b>ГРК:</b> &ndash;<br><b>Крв:</b> &ndash;<br><b>Доп:</b> Заз.лв 12 </td>\n"
                  L"<td class=center>11000</td><td class=center>12000</td><td class=center>1000</td>"
                  L"<td class=center></td>\n</tr>");
}

TEST(KmResultTable, MarksAndRowClass)
{
    struct Case {
        std::vector<Dev> devs;
        const wchar_t* open;
        const wchar_t* letter;
    };
    // The cases raise the penalty from none through 20 and 50 to 150 with a restriction, giving
    // the letters О, Х, У and Н, and only the last marks the row bad.
    const Case cases[] = {
        {{}, L"<tr>", L"О"},
        {{{1, 2, 1, 1, 20}}, L"<tr>", L"Х"},
        {{{1, 2, 1, 1, 50}}, L"<tr>", L"У"},
        {{{1, 3, 1, 1, 150, true}}, L"<tr class=bad>", L"Н"},
        // A failed kilometre is not assessed.
        {{{10035, 0}}, L"<tr>", L"-"},
    };
    for (const Case& c : cases) {
        const std::wstring row = VKmResultRow(Km(c.devs)).ToHtml();
        EXPECT_EQ(row.substr(0, row.find(L"<th>")), c.open) << c.letter;
        EXPECT_NE(row.find(std::wstring(L"<td class=center>") + c.letter + L"</td>"), std::wstring::npos) << row;
    }
}

TEST(KmResultTable, FailedKilometreKeepsOnlyTheSingleTypeCounts)
{
    // The failure record goes to the front when the kilometre closes, after
    // its deviations were counted in.
    VMVKmData km = Km({{2, 2, 1}, {5, 2, 1}, {13, 3, 1}, {1, 4, 1}, {21, 0, 1, 2}});
    km.PushFrontOverstep(Make({10035, 0}));
    const std::wstring row = VKmResultRow(km).ToHtml();
    // Суж keeps its count; Пр, Р, Итого and the fourth-degree cell are empty.
    EXPECT_NE(row.find(L"1.000</td>\n<td class=center>1&nbsp;/&nbsp;&nbsp;</td>\n"), std::wstring::npos) << row;
    // The points also drop to 0/0/0 and the mark is "-", although the deviations were counted in
    // before the failure record was pushed.
    EXPECT_NE(row.find(kEmptyPair + L"\n" + kEmptyPair + L"\n" + kEmptyPair + L"\n" + kEmptyPair +
                       L"<td class=center>0/0/0</td><td class=center>-</td>"),
              std::wstring::npos)
        << row;
}

TEST(KmResultTable, RestrictionSpeedsAndShare)
{
    const VMVKmData restricted = Km({{1, 3, 1, 1, 150, true}, {21, 3, 1, 2, 0, true}});
    const VKmResultRow row(restricted);
    // The restriction comes from the restricting deviations' 60/80 speeds, and the ГРК note lists
    // the deviation by picket, starting "пк1 V=".
    EXPECT_EQ(row.GetRestrictionSpeeds(), VSpeeds(60, 80));
    const std::wstring html = row.ToHtml();
    EXPECT_NE(html.find(L"<td class=center>120</td><td class=center>80</td><td class=left><b>ГРК:</b> пк1 V="),
              std::wstring::npos)
        << html;

    // An end not beyond the begin: a share of zero.
    for (double end : {11000.4, 10990.0}) {
        const std::wstring empty = VKmResultRow(Km({}, 11000.4, end)).ToHtml();
        EXPECT_NE(empty.find(L"<td class=center>0.000</td>"), std::wstring::npos) << end;
    }
    // A kilometre only half a metre long still shows a share of 1.000, so the share is not its
    // length over a thousand metres.
    EXPECT_NE(VKmResultRow(Km({}, 11000.0, 11000.5)).ToHtml().find(L"<td class=center>1.000</td>"),
              std::wstring::npos);
}

}  // namespace

}  // namespace kmresulttable_test
