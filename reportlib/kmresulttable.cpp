/*
 * Builds the HTML of the kilometre result table. WriteKmResultHeader gives a fixed two-row head,
 * and VKmResultRow::ToHtml gives one row per kilometre, whose cells must follow the head's column
 * order. The four type-set functions turn the code arrays below into VOverstepTypeSet values for a
 * row's set columns. A row copies the kilometre's data in its constructor and takes the whole
 * kilometre as its checked stretch. It then reads counts, scores, mark, speeds and descriptions
 * from that copy when it writes itself.
 */
#include "reportlib/kmresulttable.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

#include "baselib/html.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_types.h"

namespace {

// The columns' type sets: the short names after each code.
constexpr std::array<uint32_t, 2> kPitTypes{5, 6};  // Пр.лв, Пр.пр
constexpr std::array<uint32_t, 3> kRichTypes{13, 14, 92};  // Р, Рнр, Рст
// The Итого column has its own list of codes. It holds the Пр and Р codes plus codes that no
// single column shows, so its count can exceed what the columns before it add up to.
constexpr std::array<uint32_t, 11> kTotalTypes{
    2, 1, 9, 84, 85, 11,  // Суж, Уш, У, У150, У75, П
    5, 6, 13, 14, 92};    // Пр.лв, Пр.пр, Р, Рнр, Рст
constexpr std::array<uint32_t, 27> kOtherTypes{
    10, 3, 19, 56, 57, 58, 59,      // УР, Ошк, Уск, Анп, Аг, Пси, Укл
    7, 8, 74, 12, 37, 38,           // 3Пр.лв, 3Пр.пр, 3Пр, 3П, 3Р, 3Рнр
    17, 101, 102, 103, 104, 18,     // Р+Пр, Р+Пр.лв, Р+Пр.пр, Рнр+Пр.лв, Рнр+Пр.пр, Р+П
    21, 22, 4, 88, 89, 90,          // Заз.лв, Заз.пр, Изн, Пр ис, Пр ис, Нер.Проф.
    20101, 20100};

// A count, "&nbsp;" for 0.
std::wstring Count(int64_t n)
{
    // Keeps zero counts out of the table: Count(0) gives "&nbsp;", Count(12) gives "12".
    return n == 0 ? std::wstring(L"&nbsp;") : std::to_wstring(n);
}

// Marks 2 to 5 map to one letter each; any other value, 0 or 1 among them, shows "-".
const wchar_t* MarkLetter(int mark)
{
    switch (mark) {
    case 2:
        return L"Н";
    case 3:
        return L"У";
    case 4:
        return L"Х";
    case 5:
        return L"О";
    default:
        return L"-";
    }
}

std::wstring Described(const std::wstring& text)
{
    // An empty description shows as an en dash entity; any other text is HTML-escaped.
    return text.empty() ? std::wstring(L"&ndash;") : HtmlEscape(text);
}

}  // namespace

VOverstepTypeSet KmResultPitTypes() { return VOverstepTypeSet(kPitTypes); }
VOverstepTypeSet KmResultRichTypes() { return VOverstepTypeSet(kRichTypes); }
VOverstepTypeSet KmResultTotalTypes() { return VOverstepTypeSet(kTotalTypes); }
VOverstepTypeSet KmResultOtherTypes() { return VOverstepTypeSet(kOtherTypes); }

std::wstring WriteKmResultHeader()
{
    return L"<thead><tr><th rowspan=2>№ км</th><th rowspan=2>Пров.км</th>"
           L"<th colspan=7>Кол-во отступлений<br>2ст. / 3ст.</th><th rowspan=2>4ст. / сочет.<br>кривые<br>другие</th>"
           L"<th rowspan=2>Баллы ГРК/Крв/Доп</th>"
           L"<th rowspan=2>Оценка</th><th colspan=2>Скорость</th>"
           L"<th rowspan=2>Примечания</th>"
           L"<th rowspan=2>Начало абс.</th><th rowspan=2>Конец абс.</th>"
           L"<th rowspan=2>Длина</th><th rowspan=2>Адм. подчинение</th>\n"
           L"</tr><tr><th>Суж</th><th>Уш</th><th>У</th>"
           L"<th>П</th><th>Пр</th><th>Р</th><th>Итого</th><th>Приказ</th><th>Ограничение</th>\n"
           L"</thead>\n\n";
}

VKmResultRow::VKmResultRow(const VMVKmData& km)
    : km_(km.GetKmNum()),
      absBegin_(km.GetBegin()),
      absEnd_(km.GetEnd()),
      checked_(km.GetBegin(), km.GetEnd(), true, true),
      data_(km)
{
}

double VKmResultRow::GetCheckedShare() const
{
    // Example: begin 1000, end 2000 and one excluded stretch of 100 give (1000 - 100) / 1000 =
    // 0.9, printed as 0.900.
    const double length = absEnd_ - absBegin_;
    // Written as a negated test so that a NaN length also returns 0.
    if (!(length > 0))
        return 0.0;
    double checked = checked_.end - checked_.begin;
    for (const VInterval& e : excluded_)
        checked -= e.end - e.begin;
    return checked / length;
}

VSpeeds VKmResultRow::GetRestrictionSpeeds() const
{
    return MinSpeeds(data_.GetRestrictedSpeeds(MainPenaltyTypes), data_.GetRestrictedSpeeds(CurvePenaltyTypes),
                     data_.GetRestrictedSpeeds(ExtraPenaltyTypes));
}

std::wstring VKmResultRow::ToHtml() const
{
    std::wostringstream out;
    // With the classic locale, numbers print with a dot and no digit grouping, whatever the global
    // locale is.
    out.imbue(std::locale::classic());
    const int mark = data_.GetMark();
    // A mark of 2 gives the row the "bad" class.
    out << (mark == 2 ? L"<tr class=bad>" : L"<tr>");
    out << L"<th>" << km_ << L"</th>";
    // std::fixed and precision 3 stay set on the stream for every later floating value of the row.
    out << L"<td class=center>" << std::fixed;
    out.precision(3);
    out << GetCheckedShare() << L"</td>\n";

    // Each count cell holds two numbers split by a non-breaking slash: 3 and 0 print as
    // "3&nbsp;/&nbsp;&nbsp;".
    auto pair = [&out](int64_t first, int64_t second) {
        out << L"<td class=center>" << Count(first) << L"&nbsp;/&nbsp;" << Count(second) << L"</td>";
    };
    // The four single types and then the three sets give the seven second/third-degree columns, in
    // the head's order Суж, Уш, У, П, Пр, Р, Итого.
    for (uint32_t type : {2u, 1u, 9u, 11u}) {
        pair(data_.SumPoints(type, 2), data_.SumPoints(type, 3));
        out << L"\n";
    }
    for (const VOverstepTypeSet& set : {KmResultPitTypes(), KmResultRichTypes(), KmResultTotalTypes()}) {
        pair(data_.SumPointsByTypes(set, 2), data_.SumPointsByTypes(set, 3));
        out << L"\n";
    }
    // The fourth-degree column pairs the Итого set at degree 4 with the other set at degree 0.
    pair(data_.SumPointsByTypes(KmResultTotalTypes(), 4), data_.SumPointsByTypes(KmResultOtherTypes(), 0));

    out << L"<td class=center>" << data_.GetScore() << L"/" << data_.GetCurveScore436() << L"/"
        << data_.GetExtraScore436() << L"</td>";
    out << L"<td class=center>" << MarkLetter(mark) << L"</td>";
    out << L"<td class=center>" << data_.GetMaxSpeeds().GetMaxSpeed().GetValue() << L"</td>";
    // The highest of the per-category lowest restrictions is shown; when it is unset, the cell is
    // left blank.
    const VSpeed restriction = GetRestrictionSpeeds().GetMaxSpeed();
    if (restriction.IsSet())
        out << L"<td class=center>" << restriction.GetValue() << L"</td>";
    else
        out << L"<td class=center>&nbsp;</td>";
    out << L"<td class=left><b>ГРК:</b> " << Described(data_.GetDescription(MainPenaltyTypes)) << L"<br><b>Крв:</b> "
        << Described(data_.GetDescription(CurvePenaltyTypes)) << L"<br><b>Доп:</b> "
        << Described(data_.GetDescription(ExtraPenaltyTypes)) << L"</td>\n";
    // Coordinates are truncated toward zero. The length is the truncated difference, so begin
    // 1000.6 and end 2000.2 give 999.
    out << L"<td class=center>" << static_cast<int64_t>(std::trunc(absBegin_)) << L"</td>";
    out << L"<td class=center>" << static_cast<int64_t>(std::trunc(absEnd_)) << L"</td>";
    out << L"<td class=center>" << static_cast<int64_t>(std::trunc(absEnd_ - absBegin_)) << L"</td>";
    out << L"<td class=center>" << HtmlEscape(administration_) << L"</td>\n";
    out << L"</tr>";
    return out.str();
}
