/*
 * Writes each ride message as one row of the HTML page chosen by its kind and, for a deviation, by
 * its group, appending to the page file once per message. A page's head is written only when its
 * file does not exist yet. CloseRideHtmlPages appends the table and page end to every page file
 * that exists. VRidePages carries the direction and way printed in each head, and the paths whose
 * last append failed, so that a failing page is logged once.
 */
#include "reportlib/ridehtmlpages.h"

#include <array>

#include "baselib/filename.h"
#include "baselib/html.h"
#include "baselib/log.h"
#include "baselib/strlib.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/kmdata.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/ridecontrol/ridemessages.h"
#include "reportlib/kmresulttable.h"
#include "reportlib/notificationwriter.h"

namespace {

// A page's file-name suffix, added to the part's stem, and the title used for its head and
// heading.
struct VRidePage {
    const wchar_t* suffix;
    const wchar_t* title;
};

// In the order the pages are closed.
constexpr std::array<VRidePage, 7> kPages{{
    {L"_aprinfo_log.html", L"Априорные события"},
    {L"_marks.html", L"Метки оператора"},
    {L"_ovr_geometry.html", L"Отступления (геометрия)"},
    {L"_ovr_express.html", L"Отступления (экспресс-оценка)"},
    {L"_ovr_extra.html", L"Отступления (дополнительные)"},
    {L"_ovr_service.html", L"Отступления (служебные)"},
    {L"_kmresult.html", L"Балловая оценка км"},
}};

// The page of a message; nullptr for a kind without one.
const VRidePage* PageOf(const VMvMessageData& message)
{
    // Deviations split by group: 1 goes to geometry, 5 and 6 to express assessment, 2 to extra,
    // and any other group to service. A deviation or kilometre message without its data has no
    // page and writes nothing.
    switch (message.kind) {
    case kMessageNotice:
        return &kPages[0];
    case kMessageMark:
        return &kPages[1];
    case kMessageDeviation: {
        if (!message.deviation)
            return nullptr;
        const int group = message.deviation->GetGroup();
        if (group == 1)
            return &kPages[2];
        if (group == 5 || group == 6)
            return &kPages[3];
        if (group == 2)
            return &kPages[4];
        return &kPages[5];
    }
    case kMessageKilometre:
        return message.kilometre ? &kPages[6] : nullptr;
    default:
        return nullptr;
    }
}

std::wstring PagePath(const std::wstring& folder, const std::wstring& stem, const VRidePage& page)
{
    // For example, folder "out", stem "part1" and the marks page give "out/part1_marks.html".
    return folder + L"/" + stem + page.suffix;
}

void WriteDeviationRow(VUtf8TextBuffer& out, const VBasicOverstep& o)
{
    // An excluded deviation keeps its row but leaves the penalty and restriction cells blank.
    const bool excluded = o.IsExcluded();
    out << L"<tr><td>" << FormatWayCoord(o.GetWayCoord()) << L"</td>";
    out << MakeHtmlCell(HtmlEscape(o.GetPrefixText()));
    out << L"<td class=left>" << HtmlEscape(o.GetTypeText()) << L"</td>";
    out << MakeHtmlCell(HtmlEscape(o.GetValueText()));
    out << MakeHtmlCell(HtmlEscape(o.GetLengthText()));
    out << MakeHtmlCell(HtmlEscape(o.GetExtraText()));
    out << L"<td class=left>" << HtmlEscape(o.GetDegreeText()) << L"</td>";
    out << (excluded ? MakeHtmlEmptyCells(1) : MakeHtmlCell(HtmlEscape(o.GetPenaltyText())));
    out << MakeHtmlCell(o.GetPrkSpeeds().ToCompactString());
    out << (excluded ? MakeHtmlEmptyCells(1) : MakeHtmlCell(HtmlEscape(o.GetRestrictionText())));
    out << L"<td class=left>" << HtmlEscape(o.GetCommentText()) << L"</td></tr>\n";
}

}  // namespace

VRidePages::VRidePages(const VAprinfo& aprinfo)
    : dirCode(aprinfo.dirCode), dirName(aprinfo.dirName), wayName(aprinfo.wayName)
{
}

bool VRidePages::Append(const std::wstring& path, const VUtf8TextBuffer& text)
{
    // Success clears an earlier failure, so a later failure is logged again.
    if (text.AppendToFile(path)) {
        failed_.erase(path);
        return true;
    }
    // insert returns true only for the first failure since the last success, which limits logging
    // to once.
    if (failed_.insert(path).second)
        VLog::Instance().Write(VLogRecord(L"Страница поездки не записана: " + path, VLOG_ERROR));
    return false;
}

void WriteHtml(const VMvMessageData& message, const std::wstring& folder, const std::wstring& stem,
               VNotificationWriter* writer, VRidePages& pages)
{
    const VRidePage* page = PageOf(message);
    if (!page)
        return;
    const std::wstring path = PagePath(folder, stem, *page);
    // The file's existence decides whether this row starts the page: the head, direction, way and
    // table head go only before the first row.
    const bool fresh = !FileExists(VFileName(path));

    VUtf8TextBuffer out(false);
    if (fresh) {
        out << WriteHtmlHeader(page->title, std::wstring(), 1);
        out << L"<h3>" << page->title << L"</h3>\n\n";
        out << L"<p><strong>Направление:</strong> " << HtmlEscape(pages.dirCode) << L" ("
            << HtmlEscape(pages.dirName) << L")<br>\n";
        out << L"<strong>Путь:</strong> " << HtmlEscape(pages.wayName) << L"<br>\n";
    }
    switch (message.kind) {
    case kMessageNotice:
    case kMessageMark:
        if (fresh)
            out << L"</p><table><thead><tr><th>координата</th><th>событие</th></thead><tbody>\n";
        out << L"<tr><td>" << FormatWayCoord(message.wayCoord) << L"</td><td class=left>" << HtmlEscape(message.text)
            << L"</td></tr>\n";
        break;
    case kMessageDeviation:
        if (fresh)
            out << L"<table><thead><tr><th>координата</th><th>префикс</th><th>тип</th><th>разм</th><th>длина</th>"
                   L"<th>к-во</th><th>степ</th><th>баллы</th><th>приказ</th><th>огр-е</th><th>примечания</th></tr>"
                   L"</thead><tbody>\n";
        // PageOf gave no page to a deviation without data, so the pointer is set here.
        WriteDeviationRow(out, *message.deviation);
        // Every deviation that reaches a page also reaches the writer, whatever its group.
        if (writer)
            writer->AddOverstep(message.deviation);
        break;
    case kMessageKilometre: {
        const VKmResultRow row(*message.kilometre);
        // The instruction of the page's first kilometre heads the whole page.
        if (fresh)
            out << L"<strong>Инструкция:</strong> " << GetInstructionName(message.kilometre->GetInstructionCode())
                << L"</p>\n<table>" << WriteKmResultHeader() << L"<tbody>";
        out << row.ToHtml();
        break;
    }
    default:
        break;
    }
    // Head and row go out in one append, so a page never gets a head without its first row.
    pages.Append(path, out);
}

void CloseRideHtmlPages(const std::wstring& folder, const std::wstring& stem, VRidePages& pages)
{
    VUtf8TextBuffer end(false);
    end << L"</tbody></table>\n" << WriteHtmlFooter() << L"\n";
    // Pages without a file were never started and get no end; the same end text goes to each page
    // that exists.
    for (const VRidePage& page : kPages) {
        const std::wstring path = PagePath(folder, stem, page);
        if (FileExists(VFileName(path)))
            pages.Append(path, end);
    }
}
