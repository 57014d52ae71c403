/*
 * Fills a VAprinfo for one way from the database. LoadAprinfoSections labels the mode, builds one
 * VAprinfoLoadFrame over the record, database, transaction, way and date, and passes it through
 * twenty-five loaders in a fixed order. The kilometre table loads first, because it sets
 * absCoordBase and absCoordEnd, which every later section check and gap fill uses. The gauge and
 * cross-level norms merge touching rows of one norm before filling gaps. The shorter overload
 * takes its detection options from a snapshot of the VDetectOptions singleton.
 */
#include <cmath>
#include <cstdlib>
#include <functional>

#include "baselib/debugoption.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/aprload/aprload.h"
#include "calclib/aprload/loadframe.h"
#include "calclib/aprload/passportsections.h"
#include "calclib/options/detectoptions.h"

namespace {

// Kilometres: a default table over the section, lengths and start metres from
// the rows, then absolute coordinates and pickets.
void LoadKilometres(VAprinfoLoadFrame& frame)
{
    VAprinfo& apr = frame.Apr();
    const VWayCoord first = apr.section.begin;
    const VWayCoord last = apr.section.end;
    // The default table has one record per whole kilometre from the first up to the one before the
    // last. The last kilometre is added only when the section ends past its zero metre, with its
    // length set to that metre. Example: 12.300 to 15.400 gives 12, 13 and 14 at the default
    // length and 15 at 400.
    for (int32_t k = first.km; k < last.km; ++k) {
        VAprinfoKmRecord km;
        km.km = k;
        km.len = static_cast<float>(apr.defaultKmLength);
        km.start_m = 1.0f;
        apr.kmList.Add(km);
    }
    if (last.m > 0) {
        VAprinfoKmRecord km;
        km.km = last.km;
        km.len = last.m;
        km.start_m = 1.0f;
        apr.kmList.Add(km);
    }

    VIBParameters parameters;
    // PeriodFilter returns a condition on alias p and adds its values to the parameters, which are
    // then passed to Run.
    const std::wstring filter = frame.PeriodFilter(L"p", parameters);
    frame.Run(std::wstring(L"select t.km, t.start_m, t.end_m, t.len ") +
                  L"from tpl_nst_km t inner join tpl_nst_km_period p " + L"on t.tpl_nst_km_period_id = p.id " +
                  L"where " + filter + L" order by t.km",
              parameters);
    // A row updates only the first record with its number. A kilometre missing from the default
    // table is ignored, and a repeated row overwrites the earlier one.
    frame.ReadRows([&](uint64_t row) {
        const VIBDataHandlerParameter& r = frame.Result();
        const int64_t number = r.GetField(row, 0).GetInteger();
        int64_t start = r.GetField(row, 1).GetInteger();
        const int64_t end = r.GetField(row, 2).GetInteger();
        const int64_t lenColumn = r.GetField(row, 3).GetInteger();
        // A start of 0 with a nonzero end is counted from metre 1.
        if (start == 0 && end != 0)
            start = 1;
        int64_t length = end - start;
        // end minus start must match the len column within 1 metre. Example: start 1, end 1001 and
        // len 1000 gives length 1000. With len 980 the difference is 20, so an error is logged and
        // 980 is used.
        if (std::llabs(end - lenColumn - start) > 1) {
            VLogStream(VLOG_ERROR) << L"км " << number << L"; start " << start << L"; end " << end << L"; len "
                                   << lenColumn;
            length = lenColumn;
        }
        for (auto& km : apr.kmList.records)
            if (km.km == number) {
                km.len = static_cast<float>(length);
                km.start_m = static_cast<float>(start);
                break;
            }
    });

    auto& kms = apr.kmList.records;
    for (size_t i = 0; i < kms.size(); ++i)
        kms[i].base = i == 0 ? kms[0].km * 1000.0 + kms[0].start_m : kms[i - 1].base + kms[i - 1].len;
    for (size_t i = 0; i < kms.size(); ++i) {
        // Each end is the next base, so the kilometres touch without gaps. The length is then
        // recomputed from the end and base before the pickets are built.
        kms[i].end = i + 1 < kms.size() ? kms[i + 1].base : kms[i].base + kms[i].len;
        kms[i].len = static_cast<float>(kms[i].end - kms[i].base);
        kms[i].BuildPickets();
    }
    // These bounds are the ones that IsInSection, FillGaps and MakeContinuous use in every later
    // loader.
    apr.absCoordBase = apr.GetAbsCoord(apr.section.begin, false);
    apr.absCoordEnd = apr.GetAbsCoord(apr.section.end, false);
}

// Gauge or cross-level norms on straight track: touching neighbours of one
// norm become one record; the list then covers the section.
void LoadStraightNorms(VAprinfoLoadFrame& frame, const std::wstring& head, const std::wstring& joins,
                       VAprinfoParameter<VAprinfoIndexRecord>& list, int32_t defaultValue)
{
    VAprinfo& apr = frame.Apr();
    VIBParameters parameters;
    const std::wstring filter = frame.PeriodFilter(L"p", parameters);
    // The count is the number of rows returned, and it decides the gap fill below.
    const uint64_t count =
        frame.Run(head + joins + L"where " + filter + L" " + L"order by t.start_km, t.start_m", parameters);
    frame.ReadRows([&](uint64_t row) {
        VAprinfoIndexRecord record;
        record.value = frame.ReadInt32(row, 0);
        record.base = frame.ReadAbsCoord(row, 1, 2);
        record.end = frame.ReadAbsCoord(row, 3, 4);
        if (!apr.IsInSection(record))
            return;
        // Only the last record is extended, and only when its end equals this base exactly and the
        // norms match. Example: 100–200 at 1520 and then 200–300 at 1520 become 100–300, while
        // 300–400 at 1524 is added separately.
        if (list.Size() > 0 && list.Last().end == record.base && list.Last().value == record.value)
            list.Last().end = record.end;
        else
            list.Add(record);
    });
    // With no rows the list stays as it was. Otherwise the gaps take the default norm.
    if (count > 0) {
        VAprinfoIndexRecord fill;
        fill.value = defaultValue;
        list.FillGaps(apr.absCoordBase, apr.absCoordEnd, fill);
    }
}

void LoadWidthNorms(VAprinfoLoadFrame& frame)
{
    // Straight gauge gaps default to 1520.
    LoadStraightNorms(frame, L"select e.norma, t.start_km, t.start_m, t.end_km, t.end_m ",
                      std::wstring(L"from apr_norma_width t inner join apr_norma_width_period p ") +
                          L"on t.apr_norma_width_period_id = p.id " +
                          L"inner join enu_norma_width e on t.enu_norma_width_id = e.id ",
                      frame.Apr().nwidthStraightList, 1520);
}

void LoadLevelNorms(VAprinfoLoadFrame& frame)
{
    // Straight cross-level gaps default to 0.
    LoadStraightNorms(frame, L"select e.norma, t.start_km, t.start_m, t.end_km, t.end_m ",
                      std::wstring(L"from apr_norma_level t inner join apr_norma_level_period p ") +
                          L"on t.apr_norma_level_period_id = p.id " + L"inner join enu_norma_level e " +
                          L"on t.enu_norma_level_id = e.id ",
                      frame.Apr().nlevelStraightList, 0);
}

}  // namespace

bool LoadAprinfoSections(VAprinfo& apr, VIBDatabase& db, VIBTransaction& transaction, int64_t wayId,
                         const VTime& date, bool cdi436)
{
    // The options are read from a snapshot of the singleton taken at the time of this call.
    return LoadAprinfoSections(apr, db, transaction, wayId, date, cdi436, *VSingleton<VDetectOptions>::Snapshot());
}

bool LoadAprinfoSections(VAprinfo& apr, VIBDatabase& db, VIBTransaction& transaction, int64_t wayId,
                         const VTime& date, bool cdi436, const VDetectOptions& options)
{
    apr.mode = L"База данных ЗАЛВИР";
    // With cdi436 the instruction's name is appended in parentheses to the mode text.
    if (cdi436)
        apr.mode += std::wstring(L" (") + L"ЦДИ-436/р" + L")";

    // The frame carries the record, connection, way and date that each loader reads, and it
    // records the failing statements.
    VAprinfoLoadFrame frame(apr, db, transaction, wayId, date);
    // Kilometres must load before the other loaders, since their coordinate checks and fills rely
    // on the section bounds set here.
    LoadKilometres(frame);              // 1
    LoadWidthNorms(frame);              // 2 gauge norms on straight track
    LoadLevelNorms(frame);              // 3 cross-level norms on straight track
    LoadCheckSections(frame);           // 4
    LoadStations(frame);                // 5 stations and the stretches between
    LoadOrderSpeeds(frame, cdi436);     // 6
    LoadBridges(frame);                 // 7
    LoadTunnels(frame);                 // 8
    LoadInsulatedJoints(frame);         // 9
    LoadProfileMarks(frame);            // 10
    LoadCrossings(frame);               // 11 level crossings
    LoadSwitches(frame);                // 12
    LoadWeldedRails(frame);             // 13
    LoadSleepers(frame);                // 14
    LoadStraightThreads(frame);         // 15 reference thread on straight track
    LoadBoltHoles(frame);               // 16
    LoadCurveSource(frame, options);    // 17 passport curves
    // The tuning switch's current value chooses the repair query.
    LoadRepairs(frame, LOAD_OLD_REPAIRS::Instance().value);  // 18
    LoadRailTypes(frame);               // 19
    LoadFastenings(frame);              // 20
    LoadChamferedJoints(frame);         // 21
    LoadTraffic(frame);                 // 22
    LoadWayClasses(frame);              // 23
    LoadLineClasses(frame);             // 24 line class and specialisation
    LoadGnssMarks(frame);               // 25
    // Always returns true. A failure in one loader does not stop the ones after it.
    return true;
}
