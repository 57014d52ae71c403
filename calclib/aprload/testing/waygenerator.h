#pragma once

// Made-up ways at a realistic density in every passport table, for the
// benchmark of the a-priori load.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/vtime.h"

class VIBDatabase;
class VIBParameters;
class VIBTransaction;

namespace testing_support {

struct GeneratedWay {
    int64_t wayId = 0;
    std::wstring dirCode;
    std::wstring wayCode;
    int32_t startKm = 0;
    int32_t endKm = 0;
};

// Creates a WIN1251 database file owned by SYSDBA and builds the project's
// schema in it from create_base.sql and create_base_data.sql of sqlFolder;
// the connection stays open in db.
void CreateSchemaDatabase(VIBDatabase& db, const std::string& path, const std::string& sqlFolder);

// insert into table (columns) values (?, ...) in the transaction, every
// value bound.
void InsertRow(VIBDatabase& db, VIBTransaction& tr, const std::wstring& table, const std::vector<std::wstring>& columns,
               const VIBParameters& values);

// Adds one direction with a way of each length (km), starting at km 1, whose
// passport periods hold date; every value is bound, all in one transaction.
std::vector<GeneratedWay> GenerateWays(VIBDatabase& db, const std::vector<int32_t>& lengthsKm, const VTime& date);

}  // namespace testing_support
