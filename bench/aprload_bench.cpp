// Time of the a-priori load of two made-up ways, 30 km and 300 km, from a
// fresh embedded database: build/bench/bench/aprload_bench [sql folder]
// The database lives in a temporary folder removed at the end.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <ibase.h>

#include "calclib/aprload/aprload.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "calclib/options/detectoptions.h"
#include "dblib/dblib.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // Without an argument, the schema scripts come from the folder built in as MV_SQL_DIR.
    const std::string sqlFolder = argc > 1 ? argv[1] : std::string(MV_SQL_DIR);
    // The process id in the name keeps two runs started at the same time out of each other's
    // folders.
    const fs::path dir = fs::temp_directory_path() / ("aprload_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lock");
    // Set before the first connection, so Firebird keeps its lock files inside the temporary
    // folder that is removed at the end.
    setenv("FIREBIRD_LOCK", (dir / "lock").c_str(), 1);
    int rc = 0;
    {
        VIBDatabase db;
        const auto t0 = std::chrono::steady_clock::now();
        testing_support::CreateSchemaDatabase(db, (dir / "bench.fdb").string(), sqlFolder);
        std::tm day{};
        // tm_year counts from 1900 and tm_mon from 0; the VTime constructor adds 1900 and 1.
        day.tm_year = 124;
        day.tm_mon = 4;
        day.tm_mday = 1;
        const VTime date(day);
        const auto ways = testing_support::GenerateWays(db, {30, 300}, date);
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("database filled in %.2f s\n", std::chrono::duration<double>(t1 - t0).count());

        VDetectOptions options;
        double perKm[2] = {0, 0};
        for (size_t i = 0; i < ways.size(); ++i) {
            const auto& way = ways[i];
            VWayRange stretch;
            stretch.begin = VWayCoord(way.startKm, 0);
            stretch.end = VWayCoord(way.endKm, 0);
            VAprinfo apr(1);
            const auto a = std::chrono::steady_clock::now();
            const bool ok = LoadAprinfo(apr, db, way.dirCode, way.wayCode, stretch, date, options);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
            // The way lengths come from the generated records, so the timing per kilometre follows
            // the kilometres that were actually loaded.
            const int km = way.endKm - way.startKm;
            perKm[i] = s / km;
            std::printf("%3d km: %s in %.3f s, %.2f ms/km, %zu km records, error %d\n", km, ok ? "loaded" : "FAILED",
                        s, 1000.0 * perKm[i], apr.kmList.Size(), apr.error ? 1 : 0);
            // A load that fails or sets apr.error makes the exit code 1, and the loop still goes
            // on to time the other way.
            if (!ok || apr.error)
                rc = 1;
        }
        // A ratio near 1 means the time per kilometre does not grow with the length of the way;
        // above 1, longer ways cost more per kilometre.
        std::printf("ms/km at 300 km / ms/km at 30 km: %.2f\n", perKm[1] / perKm[0]);
        db.Disconnect();
    }
    // The database object has left its scope before this call, so no connection is open when the
    // client library shuts down and the folder is removed.
    fb_shutdown(0, fb_shutrsn_app_stopped);
    fs::remove_all(dir);
    return rc;
}
