#pragma once

// Loading the a-priori data of one way from the database: the entry that
// identifies the way and runs every section in one transaction, and the
// routines the section loaders share.
//
// Errors: the load reports through its result, the load message and the log;
// a row that cannot be read is skipped and reported, a failed statement ends
// the section with its error.

#include <cstdint>
#include <string>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "calclib/aprinfo/aprinfo.h"

class VIBDatabase;
class VIBTransaction;
class VIBParameters;
class VIBDataHandlerParameter;
class VDetectOptions;

// Fills apr with the a-priori data of the way wayCode of the direction
// dirCode over the stretch (its ends in either order), valid at date. The
// decoding-mode options decide the instruction and the division form; the
// first form takes the published ones. False when there is no connection or
// the way cannot be identified; true after a complete run, with apr.error
// and apr.message telling the failures of single statements and rows. The
// transaction is committed after a complete run and rolled back on every
// other way out, also when an exception leaves the load.
bool LoadAprinfo(VAprinfo& apr, VIBDatabase& db, const std::wstring& dirCode, const std::wstring& wayCode,
                 const VWayRange& stretch, const VTime& date);
bool LoadAprinfo(VAprinfo& apr, VIBDatabase& db, const std::wstring& dirCode, const std::wstring& wayCode,
                 const VWayRange& stretch, const VTime& date, const VDetectOptions& options);

// The passport sections of the way wayId in the order they are read:
// kilometres, norms, check sections, stations, order speeds, structures,
// joints, crossings, switches, welded rails, sleepers, threads, bolt holes,
// passport curves (from the source PASSPORT of the options names), repairs,
// rails, fastenings, chamfered joints, traffic, way and line classes, GNSS
// marks. Every statement runs in the given transaction and reads the periods
// holding date. cdi436: the instruction is "ЦДИ-436/р". Always true; failures
// are recorded in apr.message and apr.error. Without options the published
// decoding-mode options decide.
bool LoadAprinfoSections(VAprinfo& apr, VIBDatabase& db, VIBTransaction& transaction, int64_t wayId,
                         const VTime& date, bool cdi436);
bool LoadAprinfoSections(VAprinfo& apr, VIBDatabase& db, VIBTransaction& transaction, int64_t wayId,
                         const VTime& date, bool cdi436, const VDetectOptions& options);

// "(alias.adm_way_id = ? and alias.start_date <= ? and alias.end_date >= ?)"
// with the way id and the date twice (as DATE) added to parameters; a
// negative way id leaves out the way term and its value.
std::wstring MakePeriodFilter(const std::wstring& alias, const VTime& date, int64_t wayId,
                              VIBParameters& parameters);

// "Ошибка БД: " + statement + "\n\n" + error
std::wstring MakeDbErrorText(const std::wstring& statement, const std::wstring& error);

// The railway coordinate of two columns of a result row: the km column's
// integer value and the metre column's value narrowed to float.
VWayCoord ReadWayCoord(const VIBDataHandlerParameter& result, uint64_t row, uint64_t kmColumn,
                       uint64_t metreColumn);

// Empty when the metre lies within its kilometre, else "<km> км <m> м:
// некорректный метр на км". A kilometre outside the table is only logged.
std::wstring CheckWayCoord(const VAprinfo& apr, const VWayCoord& coord);
