/*
 * Implements the real track-database queries of the automatic start over the database library.
 * Each query catches its own exceptions, logs them and answers false or an empty list instead of
 * throwing. QueryDirectionNames opens a connection of its own, runs the name query inside a
 * transaction guard and disconnects whether or not the query succeeded.
 */
#include "calclib/ridecontrol/ridedatabases.h"

#include <exception>
#include <memory>
#include <utility>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "calclib/aprinfo/routeitem.h"
#include "dblib/dbfunc.h"
#include "dblib/ibdatabase.h"

namespace {

// The connection string goes to the log at error level, the exception's text only at debug level.
void LogNotOpened(const VBaseListEntry& base, const std::exception& e)
{
    VLog::Instance().Write(VLogRecord(L"Не удалось открыть базу " + base.GetConnectionString(), VLOG_ERROR));
    VLog::Instance().Write(VLogRecord(CStringToWString(e.what()), VLOG_DEBUG));
}

}  // namespace

VRideDatabases::VRideDatabases(std::wstring knownBasesFile) : knownBasesFile_(std::move(knownBasesFile)) {}

std::vector<VBaseListEntry> VRideDatabases::ReadKnownDatabases()
{
    try {
        // A missing or unreadable list file gives an empty list, as if no bases were known.
        return VBaseListFile(knownBasesFile_).ReadList();
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(L"Не удалось прочитать список баз " + knownBasesFile_ + L": " +
                                              CStringToWString(e.what()),
                                          VLOG_ERROR));
        return {};
    }
}

bool VRideDatabases::DatabaseHasId(const VBaseListEntry& base, const std::wstring& id)
{
    try {
        return IsBaseWithId(base, id);
    } catch (const std::exception& e) {
        LogNotOpened(base, e);
        return false;
    }
}

bool VRideDatabases::DatabaseHasSection(const VBaseListEntry& base, const VDirWay& section)
{
    try {
        return IsRouteSectionInBase(base, section.dirCode, section.wayCode, section.range.begin.km,
                                    section.range.end.km, section.GetText());
    } catch (const std::exception& e) {
        LogNotOpened(base, e);
        return false;
    }
}

VDirectionNameAnswer VRideDatabases::QueryDirectionNames(const VBaseListEntry& base, const std::wstring& code)
{
    VDirectionNameAnswer answer;
    auto db = std::make_shared<VIBDatabase>();
    answer.connected = ConnectDatabase(db, std::make_shared<VBaseListEntry>(base));
    // Read before the connected check, so a failed connection still reports which base it tried.
    answer.connectionString = StringToWString(db->GetConnectionString());
    if (!answer.connected)
        return answer;
    try {
        VIBTransactionGuard tr(*db);
        QueryValues(db, tr.Get(), kDirectionNameQuery, answer.names, VIBParameters().AddString(code));
        tr.Commit();
    } catch (const VException& e) {
        // The database's own error text wins; the exception's text fills in only when that is
        // empty, and rows read before the failure are dropped.
        answer.error = db->GetErrorTextW();
        if (answer.error->empty())
            answer.error = e.Format();
        answer.names.clear();
    } catch (const std::exception& e) {
        answer.error = db->GetErrorTextW();
        if (answer.error->empty())
            answer.error = CStringToWString(e.what());
        answer.names.clear();
    }
    try {
        // Runs after both success and failure; a failing disconnect is only logged and leaves the
        // answer as it was.
        db->Disconnect();
    } catch (const std::exception& e) {
        VLog::Instance().Write(VLogRecord(CStringToWString(e.what()), VLOG_DEBUG));
    }
    return answer;
}
