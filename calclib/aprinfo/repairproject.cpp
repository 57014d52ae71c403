/*
 * Renders a repair project as HTML. ToHtml writes into one wide string stream: a paragraph with
 * the way texts, the text of GetSummaryHtml, the categories and the id; then a table of speeds;
 * then tables of curves, level norms, the two profile lists and kilometre marks, each only when
 * its list holds entries. Texts pass through HtmlEscape, while numbers and dates are streamed as
 * they are. wholePage wraps it all in the page header and footer.
 */
#include "calclib/aprinfo/repairproject.h"

#include <sstream>

#include "baselib/html.h"

namespace {

// Every coordinate in the output goes through this one helper, so all the tables format
// coordinates alike.
std::wstring Coord(const VWayCoord& c) { return FormatWayCoord(c); }

}  // namespace

std::wstring VRepairProject::GetSummaryHtml() const
{
    std::wostringstream out;
    // Dates go through FormatDateRuW and are not escaped; the repair type below is escaped as free
    // text.
    out << L"<b>Дата начала/конца ремонта:</b> " << FormatDateRuW(startDate) << L" - " << FormatDateRuW(endDate)
        << L"<br>\n";
    out << L"<b>Границы ремонта:</b> " << Coord(range.begin) << L" - " << Coord(range.end) << L"<br>\n";
    out << L"<b>Тип ремонта:</b> " << HtmlEscape(repairType) << L"<br>\n";
    return out.str();
}

std::wstring VRepairProject::ToHtml(bool wholePage) const
{
    std::wostringstream out;
    if (wholePage)
        out << WriteHtmlHeader(L"Информация о проектных данных ремонта", L"", 1);
    // The texts come from the database as the office typed them.
    out << L"<p><b>Направление/путь:</b> " << HtmlEscape(dirText) << L"-" << HtmlEscape(wayText) << L" ("
        << HtmlEscape(descrText) << L")<br>\n";
    out << GetSummaryHtml();
    out << L"<b>Категория пути до/после ремонта:</b> " << HtmlEscape(categoryBefore) << L"/"
        << HtmlEscape(categoryAfter) << L"<br>\n";
    out << L"<b>ID ремонта в базе данных:</b> " << id << L"</p>\n\n";

    // The speed table is written even when there are no speeds, which leaves an empty body under
    // its heading.
    out << L"<h4>Проектные скорости</h4><table><thead>\n"
        << L"<tr><th>Начало участка</th><th>Конец участка</th><th>Скорости</th></tr></thead><tbody>\n";
    for (const VRepairProjectSpeed& s : speeds)
        if (s.spd.HasPassOrFreight())
            out << L"<tr><td>" << Coord(s.begin) << L"</td>" << L"<td>" << Coord(s.end) << L"</td>" << L"<td>"
                << s.spd.ToString() << L"</td></tr>\n";
    out << L"</tbody></table>\n\n";

    if (!curves.empty()) {
        out << L"<h4>Проектные кривые</h4><table><thead>\n"
            << L"<tr><th>Начало участка</th><th>Конец участка</th><th>Первая<br>переходная</th><th>Вторая<br>"
               L"переходная</th>"
            << L"<th>Возвышение</th><th>Радиус</th><th>Норма ШК</th><th>Ориентация</th>"
            << L"<th>Номер кривой</th><th>Количество радиусов</th></tr></thead><tbody>\n";
        for (const VRepairProjectCurve& c : curves) {
            out << L"<tr><td>" << Coord(c.begin) << L"</td>";
            // The curve end is stored as a kilometre and a metre, and both zero counts as not
            // given, shown as "-". An end of 0 km 0 m gives "-", while 12 km 0 m gives the
            // formatted coordinate.
            if (c.endKm != 0 || c.endM != 0.0f)
                out << L"<td>" << Coord(VWayCoord{static_cast<int32_t>(c.endKm), c.endM}) << L"</td>";
            else
                out << L"<td>-</td>";
            // Orientation goes through GetSideShortName; the other curve values are written as
            // plain numbers.
            out << L"<td>" << c.transition1 << L"</td><td>" << c.transition2 << L"</td><td>" << c.level
                << L"</td><td>" << c.radius << L"</td><td>" << c.width << L"</td><td>"
                << GetSideShortName(c.orientation) << L"</td><td>" << c.number << L"</td><td>" << c.radiusCount
                << L"</td></tr>\n";
        }
        out << L"</tbody></table>\n\n";
    }
    if (!levelNorms.empty()) {
        out << L"<h4>Нормы возвышения в прямых</h4><table><thead>\n"
            << L"<tr><th>Начало участка</th><th>Конец участка</th><th>Норма</th></tr></thead><tbody>\n";
        for (const VRepairProjectLevelNorm& n : levelNorms)
            out << L"<tr><td>" << Coord(n.begin) << L"</td>" << L"<td>" << Coord(n.end) << L"</td>" << L"<td>"
                << n.norm << L"</td></tr>\n";
        out << L"</tbody></table>\n\n";
    }
    // Shared by both profile lists: it writes nothing for an empty list, otherwise a titled table
    // of coordinate and value.
    auto profile = [&out](const wchar_t* title, const std::vector<VRepairProjectProfLabel>& marks) {
        if (marks.empty())
            return;
        out << L"<h4>" << title << L"</h4><table><thead>\n"
            << L"<tr><th>Координата</th><th>Профиль</th></tr></thead><tbody>\n";
        for (const VRepairProjectProfLabel& m : marks)
            out << L"<tr><td>" << Coord(VWayCoord{m.km, m.m}) << L"</td>" << L"<td>" << m.value << L"</td></tr>\n";
        out << L"</tbody></table>\n\n";
    };
    // The reference marks come before the project marks.
    profile(L"Опорные метки профиля", referenceProfile);
    profile(L"Проектные метки профиля", projectProfile);
    if (!kmMarks.empty()) {
        // Two header rows: the three degree columns sit under one spanning heading, and the other
        // columns span both rows.
        out << L"<h4>Оценка км</h4><table><thead>\n"
            << L"<tr><th rowspan=2>Километр</th><th colspan=3>Отступления</th>"
            << L"<th rowspan=2>Баллы</th><th rowspan=2>Оценка ГРК</th><th rowspan=2>Допустимая<br>скорость</th></tr>\n"
            << L"<tr><th>2 степень</th><th>3 степень</th><th>4 степень</th></tr></thead><tbody>\n";
        for (const VRepairProjectKmMark& k : kmMarks)
            out << L"<tr><td>" << k.km << L"</td><td> " << k.degree2 << L"</td><td>" << k.degree3 << L"</td>"
                << L"<td>" << k.degree4 << L"</td><td>" << k.points << L"</td><td>" << k.mark << L"</td>" << L"<td>"
                << k.speed.GetValue() << L"</td></tr>\n";
        out << L"</tbody></table>\n\n";
    }
    // The footer is written only when the header was, so the section alone can be embedded in
    // another page.
    if (wholePage)
        out << WriteHtmlFooter();
    return out.str();
}
