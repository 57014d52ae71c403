/*
 * Tests check the HTML text that VAprinfo::MakeHtmlReport builds by matching exact fragments, one
 * section at a time. Helpers turn the UTF-8 report into a wide string, search and count fragments,
 * and cut out one section by its heading anchor. Other helpers build kilometre records and a
 * regular five-kilometre way that most tests start from. Each test fills a few VAprinfo fields,
 * renders the report and compares the expected text. Cutting a section at the next <h4> keeps a
 * fragment from matching text in a neighbouring section.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/strlib.h"
#include "calclib/aprinfo/aprinfo.h"

namespace aprinfo_report_test {

namespace {

// Converts the UTF-8 buffer so expectations can be wide literals with Cyrillic text; the default
// flags give the bare report, with no page wrapper and with lists flagged as defaults left out.
std::wstring Report(const VAprinfo& a, bool withPage = false, bool showDefaults = false)
{
    return StringToWString(a.MakeHtmlReport(withPage, showDefaults).GetBuffer());
}

bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Non-overlapping count: the search resumes after the whole match, so "aaa" holds "aa" once.
size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The text of one section: from its heading to the start of the next one.
std::wstring SectionOf(const std::wstring& report, const std::wstring& anchor)
{
    // Tries the unquoted anchor form first. The trailing space makes it match the exact name only,
    // so "crvp" cannot match "crvpplan"; the quoted form is the fallback.
    size_t start = report.find(L"<h4>[<a name=" + anchor + L" ");
    if (start == std::wstring::npos)
        start = report.find(L"<h4>[<a name=\"" + anchor + L"\"");
    // A missing section gives an empty string, so later Has checks fail instead of throwing.
    if (start == std::wstring::npos)
        return std::wstring();
    // Starting four characters on skips this section's own <h4>; without a later heading the
    // section runs to the end of the report.
    const size_t next = report.find(L"<h4>", start + 4);
    return report.substr(start, next == std::wstring::npos ? std::wstring::npos : next - start);
}

VAprinfoKmRecord Km(int km, double base, float len, float startM = 0.0f)
{
    VAprinfoKmRecord r;
    r.km = km;
    r.base = base;
    // The end uses the absolute length, so a kilometre with a negative length still spans forward
    // from its base.
    r.end = base + std::fabs(len);
    r.len = len;
    r.start_m = startM;
    // Ten pickets of 100 m numbered in the direction of the kilometres.
    for (int i = 0; len != 0.0f && i < 10; ++i) {
        VAprinfoPkRecord pk;
        pk.km = km;
        // With a negative length the numbers fall from 10 to 1 as the base rises. For example, len
        // -1000 gives i=0 → pk 10 with len -100 at base+0.
        pk.pk = len > 0 ? i + 1 : 10 - i;
        pk.len = len > 0 ? 100.0f : -100.0f;
        pk.base = base + 100.0 * i;
        pk.end = pk.base + 100.0;
        r.pk.push_back(pk);
    }
    return r;
}

// Kilometres 1 to 5, regular, from absolute 0.
VAprinfo Way()
{
    VAprinfo a(1);
    for (int k = 1; k <= 5; ++k)
        a.kmList.Add(Km(k, (k - 1) * 1000.0, 1000.0f));
    // The absolute range 0–5000 matches the five kilometres, so absolute 1500 is reported as 2 km
    // 500 m.
    a.absCoordBase = 0;
    a.absCoordEnd = 5000;
    return a;
}

TEST(AprinfoReport, EmptyDataWithAndWithoutDefaults)
{
    VAprinfo a(1);
    // Clearing the message keeps the warning line out of the expected text.
    a.message.clear();
    const std::wstring plain = Report(a);
    EXPECT_EQ(plain, L"<a name=top></a><h3>Информация об априорных данных</h3>\n"
                     L"<strong>Путь:</strong>  [0 км 0 м - 0 км 0 м]<br>\n"
                     L"<strong>Источник данных:</strong> Не указано<br>\n"
                     L"<strong>Дата корректировки паспортных данных:</strong> Не указано<br>\n"
                     L"</p>\n"
                     L"\n");

    const std::wstring defaults = Report(a, false, true);
    // The defaults report matches the plain one up to the plain report's final newline, where the
    // contents list begins. With no data, only the RFID and GNSS sections appear, each with an
    // empty table.
    EXPECT_EQ(defaults.substr(plain.size() - 1),
              L"<a href=\"#rfid\">Метки RFID</a><br>\n"
              L"<a href=\"#gnss\">Метки ГНСС</a><br>\n"
              L"\n"
              L"<h4>[<a name=rfid href=\"#top\">&uArr;</a>] Метки RFID</h4>\n"
              L"<table><thead><tr><th>Координата<th>Имя</th></tr></thead><tbody>\n"
              L"</tbody></table>\n\n"
              L"<h4>[<a name=gnss href=\"#top\">&uArr;</a>] Метки ГНСС</h4>\n"
              L"<table><thead><tr><th>Координата</th><th>Широта</th><th>Минута шир</th><th>D шир</th>"
              L"<th>Долгота</th><th>Минута долг</th><th>D долг</th><th>Высота, м</th></tr>\n"
              L"</tbody></table>\n\n");

    const std::wstring page = Report(a, true, false);
    // rfind at position 0 returning 0 means the text starts with the fragment.
    EXPECT_EQ(page.rfind(L"<!DOCTYPE html>\n", 0), 0u);
    EXPECT_TRUE(Has(page, L"<title>Информация об априорных данных</title>"));
    EXPECT_TRUE(Has(page, L"charset=utf-8"));
    // 17 is the length of the expected closing text.
    EXPECT_EQ(page.substr(page.size() - 17), L"\n</body>\n</html>\n");
}

TEST(AprinfoReport, IdentificationLines)
{
    struct Case {
        std::wstring dirCode;
        std::wstring stCode;
        int dirType;
        std::wstring expected;
    };
    // The section ends 0.2 m and 499.6 m are shown as 0 m and 500 m, so metres are printed as
    // whole numbers.
    const std::wstring way = L"<strong>Путь:</strong> 2 [1 км 0 м - 3 км 500 м]<br>\n";
    // Types 0–2 print their own names, and 7 falls back to the undefined label. Only the last
    // case, with no direction code, prints station and park lines.
    const Case cases[] = {
        {L"10101", L"", 0,
         L"<p><strong>Направление:</strong> 10101 [Москва - Тверь]<br>\n"
         L"<strong>Тип направления:</strong> 0 [Направление]<br>\n" + way},
        {L"10101", L"77", 1, L"<strong>Тип направления:</strong> 1 [Станция]<br>\n" + way},
        {L"10101", L"", 2, L"<strong>Тип направления:</strong> 2 [Парк]<br>\n" + way},
        {L"10101", L"", 7, L"<strong>Тип направления:</strong> 7 [Не определен]<br>\n" + way},
        {L"", L"77", 1,
         L"<p><strong>Станция:</strong> Бологое [77]<br>\n<strong>Парк:</strong> Нечетный<br>\n" + way},
    };
    for (const Case& c : cases) {
        VAprinfo a(1);
        a.dirCode = c.dirCode;
        a.dirName = L"Москва - Тверь";
        a.dirType = c.dirType;
        a.stCode = c.stCode;
        a.stName = L"Бологое";
        a.parkName = L"Нечетный";
        a.wayName = L"2";
        a.section.begin = VWayCoord(1, 0.2f);
        a.section.end = VWayCoord(3, 499.6f);
        const std::wstring report = Report(a);
        EXPECT_TRUE(Has(report, c.expected)) << report;
        // Direction lines win over station lines.
        EXPECT_EQ(Has(report, L"Станция:</strong>"), c.dirCode.empty());
    }
}

TEST(AprinfoReport, RepairAssessmentTitle)
{
    VAprinfo a(1);
    a.dirCode = L"10101";
    // An id of 0 already selects the repair-assessment header. An id of -1, set further down,
    // brings back the ordinary title and direction lines.
    a.repairProject.id = 0;
    a.repairProject.dirText = L"10101";
    a.repairProject.wayText = L"1";
    const std::wstring report = Report(a);
    EXPECT_EQ(report.rfind(L"<a name=top></a><h3>Информация об априорных данных (Оценка ремонта)</h3>\n"
                           L"<p><b>Направление/путь:</b> 10101-1 (",
                           0),
              0u)
        << report;
    EXPECT_TRUE(Has(report, L"<b>ID ремонта в базе данных:</b> 0</p>"));
    EXPECT_FALSE(Has(report, L"Путь:</strong>"));
    EXPECT_FALSE(Has(report, L"Направление:</strong>"));

    a.repairProject.id = -1;
    EXPECT_EQ(Report(a).rfind(L"<a name=top></a><h3>Информация об априорных данных</h3>\n<p><strong>Направление:", 0), 0u);
}

TEST(AprinfoReport, SourcesAndMessage)
{
    VAprinfo a(1);
    a.mode = L"База данных";
    // std::tm fields run seconds, minutes, hours, day, zero-based month, years since 1900: 9, 8,
    // 7, 5, 2, 124 → 05.03.2024 07:08:09.
    a.dateComp = VTime(std::tm{9, 8, 7, 5, 2, 124, 0, 0, 0, 0, nullptr});
    a.crvPassport.dataSource = L"кривые ЗАЛВИР";
    VAprinfoDistRecord d1, d2;
    d1.ekasuiVer = L"2023.9";
    d2.ekasuiVer = L"2023.10";
    // Of the two district records, only the first one's version appears in the expected text.
    a.pchList.Add(d1);
    a.pchList.Add(d2);
    // The message is trimmed and each inner newline becomes <br>. With the error flag set, the
    // same text is labelled as an error.
    a.message = L"  первая\nвторая\n ";
    std::wstring report = Report(a);
    EXPECT_TRUE(Has(report, L"<strong>Источник данных:</strong> База данных<br>\n"
                            L"<strong>Дата корректировки паспортных данных:</strong> 05.03.2024 07:08:09<br>\n"
                            L"<strong>Источник паспортных кривых:</strong> кривые ЗАЛВИР<br>\n"
                            L"<strong>Версия базы ЕКАСУИ:</strong> 2023.9<br>\n"
                            L"<strong>Предупреждение:</strong> первая<br>вторая<br>\n</p>\n"))
        << report;
    a.error = true;
    EXPECT_TRUE(Has(Report(a), L"<strong>Ошибка:</strong> первая<br>вторая<br>\n"));
    // A message of only whitespace drops both the warning line and the error line.
    a.message = L" \n\t ";
    report = Report(a);
    EXPECT_FALSE(Has(report, L"Ошибка:"));
    EXPECT_FALSE(Has(report, L"Предупреждение:"));
}

TEST(AprinfoReport, SectionsFollowTheirPresenceRules)
{
    VAprinfo a = Way();
    VAprinfoIndexRecord r;
    r.base = 0;
    r.end = 5000;
    r.value = 1520;
    a.nwidthStraightList.Add(r);
    // The km list is also flagged as a default but is still listed; the norm list appears only
    // when defaults are requested.
    a.nwidthStraightList.isDefault = true;
    a.kmList.isDefault = true;
    VAprinfoIndexRecord point;
    point.base = 0;
    point.end = 2500;
    a.chrouteList.Add(point);

    std::wstring report = Report(a);
    // The km list is shown whatever its flag; default norms only on request;
    // one change-over record lists nothing.
    EXPECT_TRUE(Has(report, L"<a href=\"#nstkm\">Нестандартные километры</a><br>\n"));
    EXPECT_FALSE(Has(report, L"normaw"));
    EXPECT_FALSE(Has(report, L"chroute"));
    EXPECT_TRUE(Has(SectionOf(report, L"nstkm"),
                    L"<table><thead><tr><th>Номер км</th><th>Длина</th><th>Нест. пикеты</th><th>Начало абс.</th>"
                    L"<th>Конец абс.</th></tr></thead><tbody>\n</tbody></table>\n\n"));

    report = Report(a, false, true);
    EXPECT_TRUE(Has(report, L"<a href=\"#normaw\">Нормы ШК в прямых</a><br>\n"));
    // End 5000 is the end of km 5, so it is printed as 6 km 0 m.
    EXPECT_TRUE(Has(SectionOf(report, L"normaw"),
                    L"<tr><td class=\"left\">1 км 0 м</td><td class=\"left\">6 км 0 м</td><td>1520</td></tr>\n"))
        << SectionOf(report, L"normaw");

    // Three consecutive records covering 0–2500, 2500–4000 and 4000–5000 give two rows: the starts
    // of the second and third records, 2500 → 3 km 500 m and 4000 → 5 km 0 m.
    point.base = 2500;
    point.end = 4000;
    a.chrouteList.Add(point);
    point.base = 4000;
    point.end = 5000;
    a.chrouteList.Add(point);
    const std::wstring chroute = SectionOf(Report(a), L"chroute");
    EXPECT_EQ(CountOf(chroute, L"<tr><td class=left>"), 2u);
    EXPECT_TRUE(Has(chroute, L"<tr><td class=left>3 км 500 м</td></tr>\n<tr><td class=left>5 км 0 м</td></tr>\n"));
}

TEST(AprinfoReport, NonStandardKilometres)
{
    VAprinfo a = Way();
    a.kmList.records.clear();
    // Only kilometres that differ from a regular one are listed.
    a.kmList.Add(Km(1, 0, 1000.0f));           // regular: not listed
    a.kmList.Add(Km(2, 1000, 1000.0f, 1.0f));  // starts at metre 1
    // A zero-length km has no pickets and shows a blank cell, not the empty-list note.
    a.kmList.Add(Km(3, 2000, 0.0f));
    // Km 4 shares its base with the zero-length km 3. At 1100 m with its pickets removed, it shows
    // the empty-list note.
    VAprinfoKmRecord longKm = Km(4, 2000, 1100.0f);
    longKm.pk.clear();
    a.kmList.Add(longKm);
    VAprinfoKmRecord odd = Km(5, 3100, 1000.0f);
    // Index 2 holds picket 3, so these changes show as pk3 and pk4 with their odd lengths.
    odd.pk[2].len = 99.5f;
    odd.pk[3].len = 100.5f;
    a.kmList.Add(odd);
    const std::wstring section = SectionOf(Report(a), L"nstkm");
    EXPECT_FALSE(Has(section, L"<td>1</td>"));
    EXPECT_TRUE(Has(section, L"<tr><td>2</td><td>1000</td><td class=\"left\">Начало: 1 м<br></td><td>1000</td>"
                             L"<td>2000</td></tr>\n"))
        << section;
    EXPECT_TRUE(Has(section, L"<tr><td>3</td><td>0</td><td class=\"left\">&nbsp;</td>"));
    EXPECT_TRUE(Has(section, L"<tr><td>4</td><td>1100</td><td class=\"left\"><i>Список пикетов пуст</i></td>"));
    EXPECT_TRUE(Has(section, L"<td class=\"left\">пк3: 99.5 м<br>пк4: 100.5 м<br></td>"));
}

TEST(AprinfoReport, SwitchCells)
{
    VAprinfo a = Way();
    // The all-ones uid is expected to print as "-" in the last cell.
    VAprinfoSwitchRecord s(1, -1, 1500, L"12", L"1/11", 0xFFFFFFFFu);
    s.isThere = true;
    a.switchList.Add(s);
    VAprinfoSwitchRecord noPoint = s;
    noPoint.o = 0;
    noPoint.x = 1530;
    // A uid above the signed 32-bit range is printed in full.
    noPoint.uid = 4000000000u;
    a.switchList.Add(noPoint);
    const std::wstring section = SectionOf(Report(a), L"switches");
    EXPECT_TRUE(Has(section, L"<td>против хода пикетажа</td><td>2 км 500 м</td>")) << section;
    EXPECT_TRUE(Has(section, L"<td>1/11</td><td>12</td><td>-</td></tr>\n"));
    EXPECT_TRUE(Has(section, L"<td>-</td><td>-</td><td>1/11</td><td>12</td><td>4000000000</td></tr>\n"));
}

VAprinfoPlanCurve PlanCurve(std::vector<double> coords, size_t radii)
{
    VAprinfoPlanCurve c;
    c.isThere = true;
    c.orientation = -1;
    c.angle = 12.5;
    for (double x : coords) {
        VAprinfoCrvLabel l;
        l.coord = x;
        // Marks strictly between the first and last get 1.5; the two end marks get 0.
        l.value = x > coords.front() && x < coords.back() ? 1.5f : 0.0f;
        c.labels.push_back(l);
    }
    for (size_t i = 0; i < radii; ++i) {
        VAprinfoPlanRadius r;
        r.radius = 650 + 100.0 * i;
        r.width = 1530;
        r.wear = 6;
        c.radius.push_back(r);
    }
    return c;
}

TEST(AprinfoReport, PlanCurveRows)
{
    VAprinfo a = Way();
    // A curve flagged as absent is left out, but the rows keep list indices, so the shown curves
    // are #1 and #2.
    VAprinfoPlanCurve absent = PlanCurve({100, 200}, 0);
    absent.isThere = false;
    a.crvPassport.curvePlanList.Add(absent);
    a.crvPassport.curvePlanList.Add(PlanCurve({1000, 1050, 1300, 1350}, 1));
    a.crvPassport.curvePlanList.Add(PlanCurve({2000, 2050, 2200, 2250, 2400, 2450}, 2));
    const std::wstring section = SectionOf(Report(a), L"crvpplan");
    EXPECT_EQ(section.rfind(L"<h4>[<a name=crvpplan href=\"#top\">&uArr;</a>] Априорные кривые  - паспорт</h4>\n"
                            L"<table><thead><tr><th>К-та</th><th>Величина</th><th>Радиус</th><th>Норма ШК</th>"
                            L"<th>Норма износа</th><th>Ориентация</th><th>Угол</th></tr>\n",
                            0),
              0u)
        << section;
    // With four marks and one radius, the end rows get a blank cell spanning 5 columns and the
    // inner pair shares rowspan=2 cells. The bracketed distance is from the previous mark:
    // 1050−1000 = 50, 1300−1050 = 250.
    EXPECT_TRUE(Has(section,
                    L"<tbody><tr><!-- #1: 1000 --><td class=left>2 км 0 м</td><td>0</td><td colspan=5>&nbsp;</td></tr>\n"
                    L"<tr><!-- #1: 1050 --><td class=left>2 км 50 м (50 м)</td><td>1.5</td><td rowspan=2>650</td>"
                    L"<td rowspan=2>1530</td><td rowspan=2>6</td><td rowspan=2>лев.</td><td rowspan=2>12.5</td></tr>\n"
                    L"<tr><!-- #1: 1300 --><td class=left>2 км 300 м (250 м)</td><td>1.5</td></tr>\n"
                    L"<tr><!-- #1: 1350 --><td class=left>2 км 350 м (50 м)</td><td>0</td><td colspan=5>&nbsp;</td>"
                    L"</tr>\n</tbody>\n"))
        << section;
    // With six marks and two radii, orientation and angle span all four inner rows, while each
    // radius covers one pair; the second radius, 750, starts at mark 2250.
    EXPECT_TRUE(Has(section, L"<td rowspan=4>лев.</td><td rowspan=4>12.5</td></tr>\n"));
    EXPECT_TRUE(Has(section, L"<tr><!-- #2: 2250 --><td class=left>3 км 250 м (50 м)</td><td>1.5</td>"
                             L"<td rowspan=2>750</td>"));
    EXPECT_FALSE(Has(section, L"#0:"));
    // 19 is the length of the closing text.
    EXPECT_EQ(section.substr(section.size() - 19), L"</tbody>\n</table>\n\n");
}

// A curve with fewer circular parts than its marks call for shows the
// missing ones as absent instead of losing the whole report.
TEST(AprinfoReport, PlanCurveLackingCircularParts)
{
    VAprinfo a = Way();
    // One radius for two inner pairs, and none for one pair: the missing parts are shown as
    // dashes, and orientation still follows.
    a.crvPassport.curvePlanList.Add(PlanCurve({2000, 2050, 2200, 2250, 2400, 2450}, 1));
    a.crvPassport.curvePlanList.Add(PlanCurve({3000, 3050, 3200, 3250}, 0));
    std::wstring report;
    ASSERT_NO_THROW(report = Report(a));
    const std::wstring section = SectionOf(report, L"crvpplan");
    EXPECT_TRUE(Has(section, L"<tr><!-- #0: 2250 --><td class=left>3 км 250 м (50 м)</td><td>1.5</td>"
                             L"<td rowspan=2>-</td><td rowspan=2>-</td><td rowspan=2>-</td></tr>\n"))
        << section;
    EXPECT_TRUE(Has(section, L"<td rowspan=2>-</td><td rowspan=2>-</td><td rowspan=2>-</td>"
                             L"<td rowspan=2>лев.</td>"));
    EXPECT_FALSE(Has(section, L"rowspan=0"));
}

TEST(AprinfoReport, LevelCurvesAndNorms)
{
    VAprinfo a = Way();
    auto level = [](std::vector<std::pair<double, float>> marks) {
        VAprinfoLevelCurve c;
        for (auto [x, v] : marks) {
            VAprinfoCrvLabel l;
            l.coord = x;
            l.value = v;
            c.labels.push_back(l);
        }
        return c;
    };
    // The expected text has no row for each curve's first mark (0 and 200), and the empty curve
    // adds no tbody.
    a.crvPassport.curveLevelList.Add(level({{0, 0}, {100, 50}, {200, 0}}));
    a.crvPassport.curveLevelList.Add(level({{200, 0}, {300, 40}}));
    a.crvPassport.curveLevelList.Add(level({}));
    const std::wstring levels = SectionOf(Report(a), L"crvplevel");
    EXPECT_TRUE(Has(levels, L"] Возвышение с учетом паспортных кривых</h4>\n<table><thead><tr><th>К-та</th>"
                            L"<th>Величина</th></tr>\n<tbody><tr><td class=left>1 км 100 м<!-- 100 --></td>"
                            L"<td>50</td></tr>\n<tr><td class=left>1 км 200 м<!-- 200 --></td><td>0</td></tr>\n"
                            L"</tbody>\n<tbody><tr><td class=left>1 км 300 м<!-- 300 --></td><td>40</td></tr>\n"
                            L"</tbody>\n</table>\n\n"))
        << levels;

    VAprinfoWidthRecord w;
    w.base = 1000;
    w.end = 1000;
    w.zlType = 3;
    // The negative radius prints as a left curve with R=650, so the fraction is dropped rather
    // than rounded. The asterisk appears only on this row.
    w.Radius = -650.7f;
    w.width_begin = 1530;
    w.width_end = 1530;
    w.wear_begin = 6;
    w.wear_end = 8;
    a.crvPassport.widthList.Add(w);
    w.zlType = 3;
    w.Radius = 800;
    w.end = 1200;
    // Differing start and end widths print as "1530/1520"; equal widths print once.
    w.width_end = 1520;
    a.crvPassport.widthList.Add(w);
    const std::wstring norms = SectionOf(Report(a), L"crvpnorm");
    EXPECT_TRUE(Has(norms, L"<tr><td class=left>2 км 0 м</td><td class=left>2 км 0 м</td><td class=left>"
                           L"круговая [R=650, левая]*</td><td>1530</td><td>6/8</td></tr>"
                           L"<tr><td class=left>2 км 0 м</td><td class=left>2 км 200 м</td><td class=left>"
                           L"круговая [R=800, правая]</td><td>1530/1520</td><td>6/8</td></tr></tbody></table>\n\n"))
        << norms;
}

TEST(AprinfoReport, NumberPrecisionPerColumn)
{
    VAprinfo a = Way();
    VAprinfoTrafficRecord t;
    t.base = 0;
    t.end = 1000;
    // Traffic is printed with two decimals: 12.345678 → 12.35.
    t.traffic = 12.345678;
    a.trafficList.Add(t);
    // Two GNSS marks at the same coordinate are both listed. Latitude and longitude columns use
    // six decimals, and altitude uses two: 151.256 → 151.26.
    for (double lat : {55.51, 55.505}) {
        VAprinfoGNSSLabel g;
        g.coord = 500;
        g.latitude = lat;
        g.longitude = 37.0;
        g.altitude = 151.256;
        a.gnssList.Add(g);
    }
    VAprinfoObjectDescrRecord sub;
    sub.isThere = true;
    sub.base = 100;
    // The fractional end 200.25 is printed as 1 km 200 m.
    sub.end = 200.25;
    sub.descr = L"пучина";
    a.subgradeList.Add(sub);
    const std::wstring report = Report(a);
    EXPECT_TRUE(Has(SectionOf(report, L"traffic"), L"<td>12.35</td></tr>\n"));
    const std::wstring gnss = SectionOf(report, L"gnss");
    EXPECT_TRUE(Has(gnss, L"<tr><td class=left>1 км 500 м</td><td>55.510000</td><td>55.516667</td><td>0.006667</td>"
                          L"<td>37.000000</td><td>37.000000</td><td>0.000000</td><td>151.26</td></tr>\n"))
        << gnss;
    EXPECT_TRUE(Has(gnss, L"<td>55.505000</td><td>55.500000</td><td>-0.005000</td>"));
    EXPECT_TRUE(Has(SectionOf(report, L"subgrade"),
                    L"<tr><td class=left>1 км 100 м</td><td class=\"left\">1 км 200 м</td><td>пучина</td></tr>"));
}

}  // namespace

}  // namespace aprinfo_report_test
