#pragma once

// The track databases as the automatic start asks them: the known bases, a
// base's identifier, whether a base holds a route section, and the names of
// a direction. VRideDatabases asks the real bases; the tests use a fake
// (testing/fakeridedatabases.h).
//
// Errors: none of these throws on a base that cannot be opened or read; the
// failure is logged and counts as "no".

#include <optional>
#include <string>
#include <vector>

#include "dblib/baselist.h"

struct VDirWay;

// The direction names found for a code.
struct VDirectionNameAnswer {
    bool connected = false;
    std::wstring connectionString;     // for the log when not connected
    std::optional<std::wstring> error;  // the connection's error text when the query failed
    std::vector<std::wstring> names;    // one per row, in the order read
};

class VRideDatabaseAccess {
public:
    virtual ~VRideDatabaseAccess() = default;

    // The list of known bases in its order.
    virtual std::vector<VBaseListEntry> ReadKnownDatabases() = 0;
    // The base has the identifier; false also when it cannot be opened
    // ("Не удалось открыть базу " + connection string in the log).
    virtual bool DatabaseHasId(const VBaseListEntry& base, const std::wstring& id) = 0;
    // The base has a way with the section's direction and track codes
    // covering its range; false also when it cannot be opened.
    virtual bool DatabaseHasSection(const VBaseListEntry& base, const VDirWay& section) = 0;
    // The names of the direction with the code, on a connection of its own
    // with the program's account, closed again.
    virtual VDirectionNameAnswer QueryDirectionNames(const VBaseListEntry& base, const std::wstring& code) = 0;
};

// The real bases over the database library; the known bases from the file
// (".databases" of the configuration folder).
class VRideDatabases : public VRideDatabaseAccess {
public:
    explicit VRideDatabases(std::wstring knownBasesFile);

    std::vector<VBaseListEntry> ReadKnownDatabases() override;
    bool DatabaseHasId(const VBaseListEntry& base, const std::wstring& id) override;
    bool DatabaseHasSection(const VBaseListEntry& base, const VDirWay& section) override;
    VDirectionNameAnswer QueryDirectionNames(const VBaseListEntry& base, const std::wstring& code) override;

private:
    std::wstring knownBasesFile_;
};

// The direction-name query: the code is a bound parameter, never part of the
// statement's text; widened, so that a code longer than the column is simply
// not found.
inline constexpr const wchar_t* kDirectionNameQuery =
    L"select name from adm_direction where code = cast(? as varchar(255))";
