/*
 * Answers the automatic start's database questions from in-memory Base records keyed by database
 * path. Each answer first appends its question to `questions`, so a test sees every attempt,
 * including the ones that fail.
 */
#include "calclib/ridecontrol/testing/fakeridedatabases.h"

#include "baselib/log.h"
#include "calclib/aprinfo/routeitem.h"

namespace testing_support {

namespace {

void LogNotOpened(const VBaseListEntry& base)
{
    // Writes an error record to the log singleton, naming the base's connection string.
    VLog::Instance().Write(VLogRecord(L"Не удалось открыть базу " + base.GetConnectionString(), VLOG_ERROR));
}

}  // namespace

VBaseListEntry FakeRideDatabases::Entry(const std::wstring& path)
{
    // Only the name, database and rides folder are set, and every other field keeps its default.
    VBaseListEntry entry;
    entry.name = L"base " + path;
    entry.database = path;
    entry.ridesFolder = L"/rides/" + path;
    return entry;
}

bool FakeRideDatabases::DatabaseHasId(const VBaseListEntry& base, const std::wstring& id)
{
    // The question is recorded before the lookup, so an unknown base still shows up in
    // `questions`.
    questions.push_back(L"id " + base.database);
    const auto it = bases.find(base.database);
    // A path missing from `bases` and a base with opens false are treated alike: the failure is
    // logged and the answer is false.
    if (it == bases.end() || !it->second.opens) {
        LogNotOpened(base);
        return false;
    }
    return it->second.id == id;
}

bool FakeRideDatabases::DatabaseHasSection(const VBaseListEntry& base, const VDirWay& section)
{
    questions.push_back(L"section " + base.database + L" " + section.dirCode + L"-" + section.wayCode);
    const auto it = bases.find(base.database);
    if (it == bases.end() || !it->second.opens) {
        LogNotOpened(base);
        return false;
    }
    // Matches on the exact pair of direction code and way code.
    return it->second.sections.count({section.dirCode, section.wayCode}) != 0;
}

VDirectionNameAnswer FakeRideDatabases::QueryDirectionNames(const VBaseListEntry& base, const std::wstring& code)
{
    questions.push_back(L"names " + base.database + L" " + code);
    VDirectionNameAnswer answer;
    // The connection string is filled in even when the base does not open.
    answer.connectionString = base.GetConnectionString();
    const auto it = bases.find(base.database);
    // Unlike the two checks above, a base that fails to open here is not logged; the answer just
    // stays not connected.
    if (it == bases.end() || !it->second.opens)
        return answer;
    answer.connected = true;
    // A scripted query error takes precedence over any names scripted for the code.
    if (!it->second.queryError.empty()) {
        answer.error = it->second.queryError;
        return answer;
    }
    const auto names = it->second.names.find(code);
    // An unknown code leaves the names empty while the answer stays connected with no error.
    if (names != it->second.names.end())
        answer.names = names->second;
    return answer;
}

}  // namespace testing_support
