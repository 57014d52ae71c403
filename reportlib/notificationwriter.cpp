/*
 * Writes HTML speed-restriction notices into an "Уведомления" folder under the ride folder. A
 * group 1 deviation gets a notice at once: one page holding the notice and its tear-off slip side
 * by side. Group 2 deviations collect in pending_ and become one collective notice, with a
 * separate slip file, when the ПЧ text changes, when 25 are waiting or when Flush forces it, but
 * only if the batch holds a gap or wear type. Notices take their number from counter_ when made;
 * one that fails to save keeps that number in unwritten_ and is retried on each added deviation
 * and on Flush. The destructor flushes and logs whatever is left.
 */
#include "reportlib/notificationwriter.h"

#include <cmath>
#include <exception>
#include <iterator>
#include <sstream>
#include <utility>

#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/html.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/overstep.h"

namespace {

// The collective notice is written out when this many deviations wait.
constexpr size_t kPendingLimit = 25;
const wchar_t* const kNoticeFolder = L"Уведомления";
const wchar_t* const kNoPch = L"ПЧ-0";

const wchar_t* const kCollectiveStyle =
    L"body, table { color: black; background: white; font-family: Calibri; font-size: 10pt }\n"
    L"p.right { text-align: right }\n"
    L"td { padding-right: 2em }\n";

const wchar_t* const kSingleStyle =
    L"table { color: black; background: white; font-family: Calibri;\n"
    L"        font-size: 10pt; width: 100%; border-collapse: collapse }\n"
    L"td { text-align: left; border: none; width: 10% }\n"
    L"td.c { text-align: center }\n"
    L"td.u { border-bottom: solid thin }\n";

void LogError(const std::wstring& text) { VLog::Instance().Write(VLogRecord(text, VLOG_ERROR)); }

// These codes decide whether a batch becomes a notice and which wording it gets.
bool IsGap(uint32_t type) { return type == 21 || type == 22; }
bool IsWear(uint32_t type) { return type == 4 || type == 33 || type == 34; }

// The rows of a collective notice and its slip, each with its line end.
std::wstring CollectiveRows(const std::vector<VNotificationWriter::OverstepPtr>& oversteps)
{
    std::wstring rows;
    for (const auto& o : oversteps) {
        const std::wstring length = o->GetLengthText();
        rows += L"<tr><td>" + FormatWayCoord(o->GetWayCoord()) + L"</td>";
        rows += MakeHtmlCell(HtmlEscape(o->GetTypeText()));
        rows += MakeHtmlCell(HtmlEscape(o->GetValueText()));
        // An empty length text leaves the cell empty instead of a lone " м".
        rows += MakeHtmlCell(length.empty() ? std::wstring() : HtmlEscape(length) + L" м");
        rows += MakeHtmlCell(HtmlEscape(o->GetRestrictionText()));
        rows += MakeHtmlCell(HtmlEscape(o->GetCommentText())) + L"</tr>\n";
    }
    return rows;
}

// One row of the single notice: the notice's half and the slip's half
// showing the same value.
std::wstring Twice(const std::wstring& left, const std::wstring& value, const std::wstring& middle,
                   const std::wstring& end)
{
    // Example: Twice("<td>", "7", "</td><td>", "</td>") gives "<td>7</td><td>7</td>".
    return left + value + middle + value + end;
}

// Saves the page into the folder (made first with its parents); on failure
// the path and the reason.
bool SaveIn(const VUtf8TextBuffer& page, const std::wstring& folder, const std::wstring& path, std::wstring& failure)
{
    // The failure text names the path and the reason; Write puts it into the log.
    if (!CreateFolderPath(folder)) {
        failure = path + L" (папка не создана)";
        return false;
    }
    if (!page.SaveWithBom(path)) {
        failure = path + L" (файл не удалось записать)";
        return false;
    }
    return true;
}

std::wstring FileIn(const std::wstring& folder, std::wstring name)
{
    // A name made of texts of the track data and the deviation: a "/" in a
    // type text must not move the notice into another folder.
    MakeValidFileName(name);
    return folder + L"/" + name;
}

}  // namespace

VNotificationWriter::VNotificationWriter(const VTime& checkDate, VNotificationSettings settings)
    : checkDate_(checkDate), settings_(std::move(settings))
{
}

VNotificationWriter::~VNotificationWriter()
{
    // Nothing may leave the destructor: each logging attempt in the handlers is wrapped in turn,
    // and its failure is dropped.
    try {
        Flush();
        // These are the notices still unsaved after the final retry, listed as "№ 3, 5".
        if (!unwritten_.empty()) {
            std::wstring numbers;
            for (const Notice& n : unwritten_)
                numbers += (numbers.empty() ? L"" : L", ") + std::to_wstring(n.number);
            LogError(L"Уведомления не записаны до конца поездки: № " + numbers);
        }
        // The only deviations still pending after the forced flush are a batch with neither gaps
        // nor wear, which WriteGapWearNotice leaves in place.
        if (!pending_.empty())
            LogError(L"Уведомление не составлено: " + std::to_wstring(pending_.size()) +
                     L" отступл. без зазоров и износа (" + pendingPch_ + L")");
    } catch (const std::exception& e) {
        try {
            LogError(L"Уведомления: " + StringToWString(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            LogError(L"Уведомления: неизвестная ошибка");
        } catch (...) {
        }
    }
}

void VNotificationWriter::SetRide(const std::wstring& folder, const std::wstring& stem, const VAprinfo& aprinfo)
{
    folder_ = folder;
    stem_ = stem;
    // The track data are copied, so later changes to the caller's object do not reach the notices.
    aprinfo_ = std::make_shared<const VAprinfo>(aprinfo);
}

void VNotificationWriter::SetCheckDate(const VTime& checkDate) { checkDate_ = checkDate; }

// Without a clock, the printed dates come from a default VTime.
VTime VNotificationWriter::Now() const { return settings_.clock ? settings_.clock() : VTime(); }

void VNotificationWriter::AddOverstep(const OverstepPtr& overstep)
{
    if (!overstep)
        return;
    // Retrying before the filters below gives earlier failed notices another chance on every
    // non-null deviation.
    RetryUnwritten();
    const int group = overstep->GetGroup();
    if (!overstep->RestrictsSpeed())
        return;
    // Groups other than 1 and 2 are ignored.
    if (group == 1) {
        WriteOverstepNotice(overstep);
    } else if (group == 2) {
        // The new deviation's ПЧ is set before the batch check, so a change of ПЧ writes the
        // earlier batch before the new deviation joins. Example: three pending at A and a new one
        // at B write the three under A and start a batch at B. With 25 waiting at one ПЧ, the 26th
        // writes those 25 and starts a new batch.
        latestPch_ = aprinfo_ ? aprinfo_->GetPchText(overstep->GetCoord()) : std::wstring(kNoPch);
        WriteGapWearNotice(false);
        pending_.push_back(overstep);
        pendingPch_ = latestPch_;
    }
}

void VNotificationWriter::Flush()
{
    RetryUnwritten();
    WriteGapWearNotice(true);
}

VNotificationWriter::Notice VNotificationWriter::MakeNotice(bool single, bool forced) const
{
    Notice n;
    n.single = single;
    n.forced = forced;
    // The notice keeps the folder, stem and track texts of this moment, so a retry made after
    // SetRide has changed them still writes where and what it was made for.
    n.folder = folder_;
    n.stem = stem_;
    if (aprinfo_) {
        n.dirCode = aprinfo_->dirCode;
        n.dirName = aprinfo_->dirName;
        n.wayName = aprinfo_->wayName;
    }
    n.checkDate = checkDate_;
    return n;
}

void VNotificationWriter::WriteGapWearNotice(bool forced)
{
    if (pending_.empty())
        return;
    // Without force, a batch is written only when the ПЧ has changed or the batch has reached the
    // limit.
    if (latestPch_ == pendingPch_ && pending_.size() < kPendingLimit && !forced)
        return;
    bool gaps = false;
    bool wear = false;
    for (const OverstepPtr& o : pending_) {
        gaps = gaps || IsGap(o->GetType());
        wear = wear || IsWear(o->GetType());
    }
    // A batch with neither kind stays in pending_ and keeps growing; the destructor reports it.
    if (!gaps && !wear)
        return;

    Notice n = MakeNotice(false, forced);
    // The number is taken before writing, so a notice that fails keeps it and later notices still
    // get the following numbers.
    n.number = ++counter_;
    n.pch = pendingPch_;
    // The ПЧ name comes from the last deviation's coordinate.
    if (aprinfo_)
        n.pchName = aprinfo_->GetPchName(pending_.back()->GetCoord());
    // A moved-from vector is left in an unspecified state, so it is cleared before new deviations
    // are added.
    n.oversteps = std::move(pending_);
    pending_.clear();
    if (!Write(n))
        unwritten_.push_back(std::move(n));
}

void VNotificationWriter::WriteOverstepNotice(const OverstepPtr& overstep)
{
    if (!overstep)
        return;
    Notice n = MakeNotice(true, false);
    n.number = ++counter_;
    if (aprinfo_) {
        const double x = overstep->GetCoord();
        n.stationText = aprinfo_->GetStationText(x, 1, false);
        // Station and picket are filled only when track data are set; otherwise they keep the
        // Notice defaults.
        n.picket = aprinfo_->GetPk(x).pk;
    }
    n.oversteps.push_back(overstep);
    if (!Write(n))
        unwritten_.push_back(std::move(n));
}

void VNotificationWriter::RetryUnwritten()
{
    // erase returns the next element, so failed notices keep their order.
    for (auto it = unwritten_.begin(); it != unwritten_.end();) {
        if (Write(*it))
            it = unwritten_.erase(it);
        else
            ++it;
    }
}

bool VNotificationWriter::Write(Notice& notice)
{
    std::wstring failure;
    const bool written = notice.single ? WriteSingle(notice, failure) : WriteCollective(notice, failure);
    if (written) {
        // A success is logged only for a notice whose earlier failure was logged, pairing each
        // failure with its later success.
        if (notice.logged)
            VLog::Instance().Write(VLogRecord(L"Уведомление № " + std::to_wstring(notice.number) + L" записано",
                                              VLOG_INFO));
        return true;
    }
    // Only a notice's first failure is logged; retries that fail again stay silent.
    if (!notice.logged) {
        notice.logged = true;
        std::wstring text = L"Уведомление № " + std::to_wstring(notice.number) + L" не записано: " + failure;
        // A single notice names its deviation, a collective one its ПЧ and count.
        if (notice.single)
            text += L"; отступление: " + notice.oversteps.front()->GetDebugString();
        else
            text += L"; " + notice.pch + L", отступлений: " + std::to_wstring(notice.oversteps.size());
        LogError(text);
    }
    return false;
}

bool VNotificationWriter::WriteCollective(const Notice& notice, std::wstring& failure) const
{
    const std::wstring folder = notice.folder + L"/" + kNoticeFolder;
    const std::wstring number = std::to_wstring(notice.number);
    const std::wstring today = FormatDateRuW(Now());
    const std::wstring checkDate = FormatDateRuW(notice.checkDate);
    const std::wstring dirCode = HtmlEscape(notice.dirCode);
    const std::wstring dirName = HtmlEscape(notice.dirName);
    const std::wstring wayName = HtmlEscape(notice.wayName);
    const std::wstring pch = HtmlEscape(notice.pch);
    const std::wstring car = HtmlEscape(settings_.carNumber);
    bool gaps = false;
    bool wear = false;
    for (const OverstepPtr& o : notice.oversteps) {
        gaps = gaps || IsGap(o->GetType());
        wear = wear || IsWear(o->GetType());
    }
    const std::wstring rows = CollectiveRows(notice.oversteps);

    VUtf8TextBuffer page(false);
    page << WriteHtmlHeader(dirCode + L"-" + wayName + L" Уведомление № " + number, kCollectiveStyle, 1);
    page << L"<p class=right>Начальнику " << pch << L"\n";
    page << L"<br>(" << HtmlEscape(notice.pchName) << L")<br><br>" << std::wstring(30, L'_') << L"<br>" << today
         << L"</p>\n";
    page << L"<h3>Уведомление № " << number << L" от " << today << L"</h3>\n";
    page << L"<p>" << checkDate << L" при проверке " << wayName << L"\n";
    page << L" главного пути направления " << dirCode << L" (" << dirName << L") \n";
    page << L"путеобследовательской станцией ЗАЛВИР № " << car << L"\n";
    // The wording covers gaps and wear, gaps only, or else wear only; the last case relies on
    // WriteGapWearNotice writing only batches that hold at least one of the two kinds.
    if (gaps && wear)
        page << L" обнаружены сверхнормативные зазоры и боковой износ рельсов:</p>\n";
    else if (gaps)
        page << L" обнаружены сверхнормативные зазоры:</p>\n";
    else
        page << L" обнаружен боковой износ рельсов:</p>\n";
    page << L"<table>\n" << rows << L"</table>\n";
    page << L"<p>Проведите осмотр, при подтверждении обеспечьте безопасность.</p>\n";
    page << L"<p>&nbsp;</p>\n";
    page << L"<p>Начальник СПС ЗАЛВИР № " << car << std::wstring(18, L' ') << HtmlEscape(settings_.chief) << L" "
         << std::wstring(26, L'_') << L"</p>\n";
    // A notice written by force carries a "flush" comment in its HTML.
    if (notice.forced)
        page << L"<!-- flush -->\n";
    page << WriteHtmlFooter() << L"\n";

    // The notice is saved first; if that fails, the slip is not tried and a retry writes both
    // again. Example name: stem "R1 ", ПЧ "A", number 4 give "R1 A доп.пар #4 уведомление.html".
    if (!SaveIn(page, folder, FileIn(folder, notice.stem + notice.pch + L" доп.пар #" + number + L" уведомление.html"),
                failure))
        return false;

    VUtf8TextBuffer slip(false);
    slip << WriteHtmlHeader(dirCode + L"-" + wayName + L" Отрывной талон к уведомлению № " + number, kCollectiveStyle,
                            1);
    slip << L"<h3>Отрывной талон к уведомлению № " << number << L" от " << today << L"</h3>\n";
    slip << L"<p>Уведомление по результатам проверки " << checkDate << L" \n";
    slip << wayName << L" главного пути направления \n";
    slip << dirCode << L" (" << dirName << L") \n";
    slip << L"путеобследовательской станцией ЗАЛВИР № " << car << L"\n";
    if (gaps && wear)
        slip << L" по сверхнормативным зазорам и боковому износу рельсов:</p>\n";
    else if (gaps)
        slip << L" по сверхнормативным зазорам:</p>\n";
    else
        slip << L" по боковому износу рельсов:</p>\n";
    // The slip lists the same rows as the notice.
    slip << L"<table>\n" << rows << L"</table>\n";
    slip << L"<p>&nbsp;</p>\n";
    slip << L"<p>Получил " << std::wstring(66, L'_') << L"</p>\n";
    slip << L"<p>Представитель " << pch << L" " << std::wstring(55, L'_') << L"</p>\n";
    if (notice.forced)
        slip << L"<!-- flush -->\n";
    slip << WriteHtmlFooter() << L"\n";

    // The slip's save decides the result, since the notice has already been saved.
    return SaveIn(slip, folder, FileIn(folder, notice.stem + notice.pch + L" доп.пар #" + number + L" отр.талон.html"),
                  failure);
}

bool VNotificationWriter::WriteSingle(const Notice& notice, std::wstring& failure) const
{
    // A single notice holds exactly one deviation, pushed by WriteOverstepNotice.
    const VBasicOverstep& o = *notice.oversteps.front();
    const std::wstring folder = notice.folder + L"/" + kNoticeFolder;
    const std::wstring number = std::to_wstring(notice.number);
    const std::wstring checkDate = FormatDateRuW(notice.checkDate);
    const std::wstring wayName = HtmlEscape(notice.wayName);
    const std::wstring station = HtmlEscape(notice.stationText);
    const std::wstring degree = HtmlEscape(o.GetDegreeText());
    const std::wstring type = HtmlEscape(o.GetTypeText());
    const std::wstring value = HtmlEscape(o.GetValueText());
    const std::wstring restriction = HtmlEscape(o.GetRestrictionText());
    const std::wstring now = FormatTimeRuW(Now(), 2);
    const std::wstring km = std::to_wstring(o.GetWayCoord().km);
    // The metre is truncated toward zero: 512.9 gives 512.
    const std::wstring metre = std::to_wstring(static_cast<int64_t>(std::trunc(o.GetWayCoord().m)));
    const std::wstring picket = std::to_wstring(notice.picket);

    const std::wstring empty = L"<tr><td colspan=5><br></td><td colspan=5><br></td></tr>";
    const std::wstring underlined = L"<tr><td class=u colspan=5><br></td><td class=u colspan=5><br></td></tr>";
    const std::wstring blankLine = L"<tr><td colspan=5><br></td><td class=u colspan=5><br></td></tr>";
    const std::wstring gap3 = L"</td><td colspan=3><br></td>";

    VUtf8TextBuffer page(false);
    page << WriteHtmlHeader(HtmlEscape(notice.dirCode) + L"-" + wayName + L" Уведомление № " + number, kSingleStyle, 1);
    page << L"<table>\n\n";
    // Each row holds the notice half in its first five columns and the slip half in its last five.
    const std::wstring rows[] = {
        empty,
        Twice(L"<tr><td class=c colspan=5>Уведомление № ", number, L"</td><td class=c colspan=5>Отрывной талон № ",
              L"</td></tr>"),
        empty + L"\n",
        Twice(L"<tr><td>Дата</td><td class=u>", checkDate, gap3 + L"<td>Дата</td><td class=u>", gap3 + L"</tr>"),
        Twice(L"<tr><td>Перегон</td><td class=u colspan=4>", station, L"</td><td>Перегон</td><td class=u colspan=4>",
              L"</td></tr>"),
        Twice(L"<tr><td>Путь</td><td class=u>", wayName, gap3 + L"<td>Путь</td><td class=u>", gap3 + L"</tr>"),
        Twice(L"<tr><td>Километр</td><td class=u>", km, gap3 + L"<td>Километр</td><td class=u>", gap3 + L"</tr>"),
        Twice(L"<tr><td>Пикет</td><td class=u>", picket, gap3 + L"<td>Пикет</td><td class=u>", gap3 + L"</tr>"),
        Twice(L"<tr><td>Метр</td><td class=u>", metre, gap3 + L"<td>Метр</td><td class=u>", gap3 + L"</tr>"),
        Twice(L"<tr><td colspan=2>Степень неисправности</td><td class=u>", degree,
              L"</td><td colspan=2><br></td><td colspan=2>Степень неисправности</td><td class=u>",
              L"</td><td colspan=2><br></td></tr>"),
        Twice(L"<tr><td colspan=2>Вид неисправности</td><td class=u>", type,
              L"</td><td colspan=2><br></td><td colspan=2>Вид неисправности</td><td class=u>",
              L"</td><td colspan=2><br></td></tr>"),
        Twice(L"<tr><td colspan=3>Геометрические параметры</td><td class=u colspan=2>", value,
              L"</td><td colspan=3>Геометрические параметры</td><td class=u colspan=2>", L"</td></tr>"),
        Twice(L"<tr><td colspan=2>Ограничение скорости</td><td class='c u'>треб.</td><td colspan=2>", restriction,
              L"</td><td colspan=2>Ограничение скорости</td><td class='c u'>треб.</td><td colspan=2>", L"</td></tr>"),
        L"<tr><td colspan=4>Дата и время выявления неисправности</td><td class=u><br></td>"
        L"<td colspan=4>Дата и время выявления неисправности</td><td class=u><br></td></tr>",
        Twice(L"<tr><td class=u colspan=5>", now, L"</td><td class=u colspan=5>", L"</td></tr>"),
        L"<tr><td colspan=2>Дата и время вручения</td><td class=u colspan=3><br></td>"
        L"<td colspan=2>Дата и время вручения</td><td class=u colspan=3><br></td></tr>",
        L"<tr><td colspan=2>Срок устранения</td><td class=u colspan=3><br></td>"
        L"<td colspan=2>Срок устранения</td><td class=u colspan=3><br></td></tr>",
        L"<tr><td colspan=5><br></td><td colspan=5>Дата и время устранения неисправности</td></tr>",
        blankLine,
        L"<tr><td colspan=5><br></td><td colspan=5>№ предупреждения на производство работ</td></tr>",
        blankLine,
        L"<tr><td colspan=5>Ф.И.О., подпись ПЧ, ПЧЗ, ПЧГ</td><td colspan=5>Ф.И.О., подпись ПЧ, ПЧЗ, ПЧГ</td></tr>",
        empty,
        underlined,
        L"<tr><td colspan=5>Ф.И.О., подпись ПДС, ПД, ПДБ в получении</td>"
        L"<td colspan=5>Ф.И.О., подпись ПДС, ПД, ПДБ об устранении</td></tr>",
        L"<tr><td colspan=2>отрывного талона</td><td class=u colspan=3><br></td>"
        L"<td colspan=2>неисправности</td><td class=u colspan=3><br></td></tr>",
        empty,
        underlined,
        empty,
    };
    // Adding or removing a row means changing this count as well.
    static_assert(std::size(rows) == 29, "the notice and its slip have 29 rows");
    for (const std::wstring& row : rows)
        page << row << L"\n";
    page << L"</table>\n" << WriteHtmlFooter();

    std::wostringstream name;
    // The type text goes into the name raw; FileIn makes the whole name valid.
    name << notice.stem << L" #" << number << L" " << FormatWayCoord(o.GetWayCoord()) << L" " << o.GetTypeText()
         << L".html";
    return SaveIn(page, folder, FileIn(folder, name.str()), failure);
}
