#pragma once

// Track databases for the automatic start without a database engine: each
// base, by its database path, has an identifier, the sections it holds (by
// direction and track code) and the direction names it answers; every
// question is kept in order.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calclib/ridecontrol/ridedatabases.h"

namespace testing_support {

class FakeRideDatabases : public VRideDatabaseAccess {
public:
    struct Base {
        std::wstring id;
        std::set<std::pair<std::wstring, std::wstring>> sections;  // (direction code, track)
        std::map<std::wstring, std::vector<std::wstring>> names;   // direction code -> rows
        bool opens = true;
        std::wstring queryError;  // non-empty: the name query fails with it
    };

    // A list entry named after its path ("base <path>") on no server.
    static VBaseListEntry Entry(const std::wstring& path);

    std::vector<VBaseListEntry> ReadKnownDatabases() override { return known; }
    bool DatabaseHasId(const VBaseListEntry& base, const std::wstring& id) override;
    bool DatabaseHasSection(const VBaseListEntry& base, const VDirWay& section) override;
    VDirectionNameAnswer QueryDirectionNames(const VBaseListEntry& base, const std::wstring& code) override;

    std::vector<VBaseListEntry> known;
    std::map<std::wstring, Base> bases;  // by database path
    // "id <path>", "section <path> <direction>-<track>", "names <path> <code>".
    std::vector<std::wstring> questions;
};

}  // namespace testing_support
