#pragma once

// The check of a base's schema version at start-up: whether the program can
// use the base, and whether it may offer the base's update.

#include <string>

#include "dblib/maintenanceprompter.h"

class VIBDatabase;

// Bases of a lower schema version cannot be used, not even updated.
inline constexpr int kLowestUsableSchemaVersion = 1000;

// What the check says of a version: a box (when shown) and the result.
struct VDatabaseVersionVerdict {
    bool mayUpdate = false;
    bool showBox = false;
    std::wstring caption;
    std::wstring text;
    VPromptIcon icon = VPromptIcon::Error;
};

// The verdict on a connected base of this version; reportOnly: the caller
// only reports, so an old base is an error rather than an update to offer.
VDatabaseVersionVerdict JudgeDatabaseVersion(int version, bool reportOnly);

// True when the base is older than kRequiredSchemaVersion but may be
// updated; every refusal is a box through the operator seam and false. A
// base that is not connected is refused without a query; only the version
// query throws.
bool CheckDatabaseVersion(VIBDatabase& database, bool reportOnly);
