/*
 * Checks the HTML report that VRepairProject::ToHtml builds from repair data. Project() fills
 * every header field. Each test then either adds lists or puts markup into text fields, and
 * compares the output whole or searches it for fragments. The expected strings fix the order of
 * sections, the rounding of metre values and which rows are left out.
 */
#include <gtest/gtest.h>

#include "baselib/html.h"
#include "baselib/testing/times.h"
#include "calclib/aprinfo/repairproject.h"

namespace repairproject_test {

namespace {

using testing_support::MakeTime;

// Builds a project with ID 77 and every header field set but all lists empty. Its metre values
// 200.4 and 999.5 exercise rounding in the 'Границы ремонта' line.
VRepairProject Project()
{
    VRepairProject p(77);
    p.dirText = L"11201";
    p.wayText = L"1";
    p.descrText = L"Москва - Тверь";
    p.range.begin = VWayCoord(10, 200.4f);
    p.range.end = VWayCoord(12, 999.5f);
    p.categoryBefore = L"2";
    p.categoryAfter = L"1";
    p.repairType = L"капитальный";
    p.startDate = MakeTime(2024, 3, 5);
    p.endDate = MakeTime(2024, 11, 30);
    return p;
}

// Heading and column row of the speed table. The report prints them even when the project has no
// speeds, so both list tests use them as a prefix.
const std::wstring kSpeedsHead =
    L"<h4>Проектные скорости</h4><table><thead>\n"
    L"<tr><th>Начало участка</th><th>Конец участка</th><th>Скорости</th></tr></thead><tbody>\n";

TEST(RepairProject, SectionWithoutListsHasOnlyTheSpeedTable)
{
    const VRepairProject p = Project();
    // The range end 12 km 999.5 m prints as 12 км 1000 м: the metre rounds half up and is not
    // carried into the next kilometre. Direction and way codes join with a hyphen, and dates print
    // as day.month.year.
    const std::wstring expected = L"<p><b>Направление/путь:</b> 11201-1 (Москва - Тверь)<br>\n"
                                  L"<b>Дата начала/конца ремонта:</b> 05.03.2024 - 30.11.2024<br>\n"
                                  L"<b>Границы ремонта:</b> 10 км 200 м - 12 км 1000 м<br>\n"
                                  L"<b>Тип ремонта:</b> капитальный<br>\n"
                                  L"<b>Категория пути до/после ремонта:</b> 2/1<br>\n"
                                  L"<b>ID ремонта в базе данных:</b> 77</p>\n\n" +
                                  kSpeedsHead + L"</tbody></table>\n\n";
    EXPECT_EQ(p.ToHtml(false), expected);
    const std::wstring page = p.ToHtml(true);
    // The full page is the same body framed by the header with this title and the footer, so a
    // change to the body shows in both checks.
    EXPECT_EQ(page, WriteHtmlHeader(L"Информация о проектных данных ремонта", L"", 1) + expected + WriteHtmlFooter());
}

TEST(RepairProject, ListsAndTheirEdgeRows)
{
    VRepairProject p = Project();
    p.speeds.push_back({VWayCoord(10, 0.0f), VWayCoord(11, 500.0f), VSpeeds(VSpeed(120), VSpeed(80))});
    // Neither a passenger nor a freight speed: not listed.
    VSpeeds empty;
    empty.SetSpeed(2, VSpeed(60));
    p.speeds.push_back({VWayCoord(11, 500.0f), VWayCoord(12, 0.0f), empty});
    VRepairProjectCurve open;
    open.begin = VWayCoord(10, 100.0f);
    open.transition1 = 40;
    open.transition2 = 50;
    open.level = 85.5f;
    open.radius = 650.0f;
    open.width = 1520.0f;
    open.orientation = -1;
    open.number = 3;
    open.radiusCount = 1;
    VRepairProjectCurve closed = open;
    closed.endKm = 10;
    closed.endM = 900.6f;
    closed.orientation = 1;
    p.curves = {open, closed};
    p.levelNorms.push_back({VWayCoord(10, 0.4f), VWayCoord(10, 300.5f), 15});
    p.kmMarks.push_back({10, 1, 2, 0, 40, 4, VSpeed()});
    p.referenceProfile.push_back({10, 12.5f, 0.25f});
    p.projectProfile.push_back({11, 3.0f, -1.0f});

    const std::wstring html = p.ToHtml(false);
    // Only the first speed row appears, with its two speeds joined as 120/80.
    EXPECT_NE(html.find(kSpeedsHead + L"<tr><td>10 км 0 м</td><td>11 км 500 м</td><td>120/80</td></tr>\n"
                                      L"</tbody></table>\n\n"),
              std::wstring::npos)
        << html;
    // The open curve leaves endKm and endM at their defaults, and its end cell prints '-'.
    // Orientation -1 prints as лев.
    EXPECT_NE(html.find(L"<tr><td>10 км 100 м</td><td>-</td><td>40</td><td>50</td><td>85.5</td><td>650</td>"
                        L"<td>1520</td><td>лев.</td><td>3</td><td>1</td></tr>\n"),
              std::wstring::npos)
        << html;
    // The closed curve ends at 10 km 900.6 m, which rounds to 901 м.
    EXPECT_NE(html.find(L"<tr><td>10 км 100 м</td><td>10 км 901 м</td><td>40</td>"), std::wstring::npos);
    EXPECT_NE(html.find(L"<h4>Нормы возвышения в прямых</h4><table><thead>\n"
                        L"<tr><th>Начало участка</th><th>Конец участка</th><th>Норма</th></tr></thead><tbody>\n"
                        L"<tr><td>10 км 0 м</td><td>10 км 301 м</td><td>15</td></tr>\n</tbody></table>\n\n"),
              std::wstring::npos);
    // Reference marks before project marks.
    const size_t reference = html.find(L"<h4>Опорные метки профиля</h4>");
    const size_t project = html.find(L"<h4>Проектные метки профиля</h4>");
    ASSERT_NE(reference, std::wstring::npos);
    ASSERT_NE(project, std::wstring::npos);
    EXPECT_LT(reference, project);
    EXPECT_NE(html.find(L"<tr><td>10 км 13 м</td><td>0.25</td></tr>\n"), std::wstring::npos);
    // In a km mark row the second field prints with a leading space, and the default-built VSpeed
    // prints as -1.
    EXPECT_NE(html.find(L"<tr><td>10</td><td> 1</td><td>2</td><td>0</td><td>40</td><td>4</td><td>-1</td></tr>\n"),
              std::wstring::npos)
        << html;
    EXPECT_EQ(html.find(L"<td>11 км 500 м</td><td>12 км 0 м</td>"), std::wstring::npos);
}

TEST(RepairProject, DatabaseTextsAreEscaped)
{
    VRepairProject p = Project();
    p.descrText = L"<b>Южная & \"Северная\"</b>";
    p.repairType = L"средний <a>";
    p.categoryAfter = L"1>2";
    const std::wstring html = p.ToHtml(false);
    // Text from project fields is HTML-escaped: <, >, & and double quotes become entities, while
    // the report's own <b> and <br> tags stay raw.
    EXPECT_NE(html.find(L"(&lt;b&gt;Южная &amp; &quot;Северная&quot;&lt;/b&gt;)<br>"), std::wstring::npos) << html;
    EXPECT_NE(html.find(L"<b>Тип ремонта:</b> средний &lt;a&gt;<br>"), std::wstring::npos);
    EXPECT_NE(html.find(L"2/1&gt;2<br>"), std::wstring::npos);
}

}  // namespace

}  // namespace repairproject_test
