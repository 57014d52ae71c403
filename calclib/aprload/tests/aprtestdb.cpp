/*
 * Helpers for the fixtures: an owner connection, a copy of the scripted test-way database, dates,
 * way ranges, "km, m" text of absolute coordinates and an order speed for way 99.
 */
#include "calclib/aprload/tests/aprtestdb.h"

#include <cmath>
#include <sstream>

#include "dblib/testing/fbtest.h"

namespace aprtestdb {

std::shared_ptr<VIBDatabase> ConnectOwner(const std::string& path)
{
    auto db = std::make_shared<VIBDatabase>();
    db->Connect("", path.c_str(), testing_support::kOwner, testing_support::kOwnerPassword, true);
    return db;
}

void CopyTestWayDatabase(const std::string& path)
{
    testing_support::CopyScriptDatabase({"create_base.sql", "create_base_data.sql", "testdata/apr_way.sql"}, path);
}

VTime Day(int year, int month, int day)
{
    // The zero-initialised std::tm counts years from 1900 and months from 0, so Day(2024, 5, 1)
    // stores 124 and 4.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    return VTime(t);
}

VWayRange Stretch(int32_t km1, float m1, int32_t km2, float m2)
{
    VWayRange r;
    r.begin = VWayCoord(km1, m1);
    r.end = VWayCoord(km2, m2);
    return r;
}

std::wstring SectionsFixture::KmM(double x)
{
    // A kilometre's last metre belongs to it, not to the next one.
    int km = static_cast<int>(std::floor((x - 1.0) / 1000.0));
    // x = 1001 gives floor(1000 / 1000) = 1, and 1000 equals 1000 * 1, so the result is km 0,
    // metre 1001; x = 1002 gives km 1, metre 2.
    if (km > 0 && x - 1.0 == 1000.0 * km)
        --km;
    std::wostringstream out;
    out << km << L", " << (x - 1000.0 * km);
    return out.str();
}

void SectionsFixture::AddSectionSpeed()
{
    Exec(L"insert into apr_speed_section (adm_way_id, start_date, end_date, speed1, start_abs, end_abs) "
         L"values (99, '2024-01-01', '2024-12-31', 100, 1, 5001)");
}

}  // namespace aprtestdb
