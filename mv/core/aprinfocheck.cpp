/*
 * Turns the chosen stretch into the SQL text that report templates read as SQL_WAY_SECTIONS, and
 * runs each chosen builder against that text. MakeWaySectionsSql builds one text for the main-way
 * or the route mode. When a route text is over the character limit or names too many ways,
 * PrepareWaySectionsSql splits it with MakeWaySectionsBatches, inserts each batch's rows into
 * tmp_way_sections, and returns a select over that table. RunAprinfoCheck does this inside each
 * builder's own transaction, and that builder's report is built in the same transaction before it
 * is committed or rolled back.
 */
#include "mv/core/aprinfocheck.h"

#include <cmath>
#include <cwchar>
#include <exception>
#include <limits>

#include "baselib/log.h"
#include "baselib/progress.h"
#include "calclib/acquisition/ridedescr.h"
#include "dblib/dblib.h"
#include "reportlib/userexception.h"
#include "reportlib/xmlreportbuilder.h"

#include "mv/core/programlog.h"

namespace {

// A code inside '...': every apostrophe doubled, so that it cannot end the
// literal.
std::wstring Quoted(const std::wstring& code)
{
    // The enclosing apostrophes are written by the callers; "a'b" comes out as "a''b".
    std::wstring text;
    text.reserve(code.size() + 2);
    for (wchar_t c : code) {
        text += c;
        if (c == L'\'')
            text += L'\'';
    }
    return text;
}

std::wstring Metres(float m)
{
    // Non-finite values and values too large for a safe int32 cast become "0"; others are
    // truncated toward zero, so 12.9 gives "12" and -3.7 gives "-3".
    if (!std::isfinite(m) || std::fabs(m) > static_cast<float>(std::numeric_limits<int32_t>::max() / 2))
        return L"0";
    return std::to_wstring(static_cast<int32_t>(m));
}

std::wstring Abs(const wchar_t* idColumn, const VWayCoord& x, const wchar_t* date)
{
    // A get_abscoord_fast call with the way id column, the km, the truncated metres and the date
    // text; callers place it after "from" in a subselect.
    return std::wstring(L"get_abscoord_fast(") + idColumn + L", " + std::to_wstring(x.km) + L", " + Metres(x.m) +
           L", " + date + L")";
}

std::wstring RoutePiece(const VDirWay& way)
{
    const VWayCoord& s = way.range.begin;
    const VWayCoord& e = way.range.end;
    // The column order matches kGatheredColumns, so the insert into tmp_way_sections lines up. The
    // text ends with a space, so a following "union " is separated from it.
    return L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, " +
           std::to_wstring(s.km) + L" as start_km, " + Metres(s.m) + L" as start_m, " + std::to_wstring(e.km) +
           L" as end_km, " + Metres(e.m) + L" as end_m, (select abscoord from " + Abs(L"ADM_WAY.id", s, L"current_date") +
           L") as start_abs, (select abscoord from " + Abs(L"ADM_WAY.id", e, L"current_date") +
           L") as end_abs  from ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id "
           L"where ADM_WAY.code='" +
           Quoted(way.wayCode) + L"' and ADM_DIRECTION.code='" + Quoted(way.dirCode) + L"' ";
}

const wchar_t* const kUnion = L"union ";
const wchar_t* const kGatheredColumns =
    L"direction_code, way_code, ADM_WAY_ID, start_km, start_m, end_km, end_m, start_abs, end_abs";

using mv_log::Log;

}  // namespace

VWaySectionsSql MakeWaySectionsSql(int32_t mode, const VRouteItem* section, const VWayObjectList& list)
{
    VWaySectionsSql sql;
    // Main way needs a section with a way, both points and a non-empty direction code; otherwise
    // the text stays empty and only the message is set.
    if (mode == kSelectionMainWay) {
        if (!section || !section->dirWay || !section->startPoint || !section->endPoint ||
            section->dirWay->dirCode.empty()) {
            sql.message = kChooseWayText;
            return sql;
        }
        const VWayCoord& s = section->startPoint->coord;
        const VWayCoord& e = section->endPoint->coord;
        sql.text = L"select a_w.id as adm_way_id, " + std::to_wstring(s.km) + L" as start_km, " + Metres(s.m) +
                   L" as start_m, " + std::to_wstring(e.km) + L" as end_km, " + Metres(e.m) +
                   L" as end_m, cast((SELECT ABSCOORD FROM " + Abs(L"a_w.id", s, L"CURRENT_DATE") +
                   L") as integer) as start_abs, cast((SELECT ABSCOORD FROM " + Abs(L"a_w.id", e, L"CURRENT_DATE") +
                   L") as integer) as end_abs from ADM_WAY a_w inner join ADM_DIRECTION a_d on a_d.id = "
                   L"a_w.adm_direction_id where a_w.code = '" +
                   Quoted(section->dirWay->wayCode) + L"' and a_d.code = '" + Quoted(section->dirWay->dirCode) + L"'";
    } else if (mode == kSelectionRoute) {
        // Pieces are joined with "union " only between them; an empty list leaves the text empty.
        // Any other mode returns both fields empty.
        for (size_t i = 0; i < list.size(); ++i)
            sql.text += (i ? kUnion : L"") + RoutePiece(*list[i].way);
    }
    return sql;
}

std::vector<std::wstring> MakeWaySectionsBatches(const VWayObjectList& list, size_t limit)
{
    std::vector<std::wstring> batches;
    std::wstring batch;
    size_t ways = 0;
    for (const VWayObjects& entry : list) {
        const std::wstring piece = RoutePiece(*entry.way);
        // A batch closes before a piece that would push it past limit or when it already holds
        // kWaySectionsPerStatement ways. The non-empty test means a single piece longer than limit
        // still forms its own batch. For example, 120 short ways give batches of 50, 50 and 20.
        if (!batch.empty() &&
            (batch.size() + std::wcslen(kUnion) + piece.size() > limit || ways == kWaySectionsPerStatement)) {
            batches.push_back(std::move(batch));
            batch.clear();
            ways = 0;
        }
        // The separator goes only between pieces, so each batch is a complete select on its own.
        batch += (batch.empty() ? L"" : kUnion) + piece;
        ++ways;
    }
    if (!batch.empty())
        batches.push_back(std::move(batch));
    return batches;
}

std::wstring PrepareWaySectionsSql(VIBDatabase& db, VIBTransaction& transaction, int32_t mode,
                                   const VRouteItem* currentSection, const VWayObjectList& list,
                                   std::wstring& message, size_t limit)
{
    VWaySectionsSql sql = MakeWaySectionsSql(mode, currentSection, list);
    message = sql.message;
    // The text is used as is outside route mode, and in route mode when both the length and the
    // way count fit. 60 short ways still exceed the 50-way cap and go through the table.
    if (mode != kSelectionRoute || (sql.text.size() <= limit && list.size() <= kWaySectionsPerStatement))
        return sql.text;
    // The batch limit is reduced by this prefix, so each executed insert, prefix included, stays
    // within limit.
    const std::wstring insert = std::wstring(L"insert into tmp_way_sections (") + kGatheredColumns + L") ";
    // "union" drops rows equal to a row of another batch as it drops them
    // within one; gathered, they are dropped by "distinct" below.
    for (const std::wstring& batch : MakeWaySectionsBatches(list, limit - insert.size())) {
        VIBDataHandler none;
        db.ExecuteStatementW(transaction, insert + batch, none);
    }
    return std::wstring(L"select distinct ") + kGatheredColumns + L" from tmp_way_sections ";
}

void SetAprinfoCheckParameters(VXMLReportBuilder& builder, const std::wstring& waySectionsSql)
{
    builder.SetParameter(L"PART_NUMBER", L"");
    builder.SetParameter(L"SQL_WAY_SECTIONS", waySectionsSql);
    builder.SetParameter(L"WAY_SECTIONS_DESCRIPTION", L"РВ");
    builder.SetParameter(L"SQL_TRAILS", L"select id from msr_trail");
    builder.SetParameter(L"START_DATE", L"1970-01-01");
    builder.SetParameter(L"END_DATE", L"9999-12-31");
}

size_t RunAprinfoCheck(const std::vector<std::shared_ptr<VXMLReportBuilder>>& builders,
                       const std::shared_ptr<VIBDatabase>& db, const VAprinfoCheckRequest& request,
                       const VAprinfoCheckSeams& seams)
{
    // A null list is read as empty: route mode then yields no text, and each builder is rolled
    // back and skipped.
    static const VWayObjectList kNoWays;
    const VWayObjectList& list = request.list ? *request.list : kNoWays;
    size_t saved = 0;
    for (const auto& builder : builders) {
        // Null builders are skipped and not counted.
        if (!builder)
            continue;
        try {
            builder->SetPreview(seams.makePreview ? seams.makePreview() : nullptr);
            std::unique_ptr<VProgressInterface> progress = seams.makeProgress ? seams.makeProgress() : nullptr;
            // Held as shared_ptr because BuildAndSave takes the transaction shared.
            auto transaction = std::make_shared<VIBTransaction>();
            db->StartTransaction(*transaction);
            try {
                std::wstring message;
                const std::wstring sql = PrepareWaySectionsSql(*db, *transaction, request.mode,
                                                               request.currentSection, list, message, request.limit);
                // Shown once per builder, so with three builders the operator sees the message
                // three times.
                if (!message.empty() && seams.showMessage)
                    seams.showMessage(message);
                // Without text there is nothing to check: the transaction is rolled back, nothing
                // is counted and no document is opened.
                if (sql.empty()) {
                    db->RollbackTransaction(*transaction);
                    continue;
                }
                SetAprinfoCheckParameters(*builder, sql);
                builder->BuildAndSave(request.outFolder, request.openCommand, db, transaction, progress.get(), 1);
                db->CommitTransaction(*transaction);
            } catch (...) {
                // Rolls back, then rethrows so the outer handlers decide whether the loop goes on.
                db->RollbackAfterFailure(*transaction);
                throw;
            }
            // Counted only after the commit. An exception from openDocument reaches the catch-all
            // below, yet the report stays counted.
            ++saved;
            if (seams.openDocument) {
                std::wstring folder = builder->GetOutFolder();
                // An empty folder gives the bare file name; "out" and "r.xml" give "out/r.xml".
                if (!folder.empty() && folder.back() != L'/')
                    folder += L'/';
                seams.openDocument(folder + builder->GetOutFile());
            }
        } catch (const VUserException& e) {
            // The operator's cancellation ends the loop, so the remaining builders do not run; any
            // open transaction was already rolled back by the inner handler.
            Log(VLOG_INFO, e.GetDescription());
            break;
        } catch (...) {
            // Without a reportFailure seam, the error is dropped and the next builder runs.
            if (seams.reportFailure)
                seams.reportFailure(std::current_exception());
        }
    }
    return saved;
}
