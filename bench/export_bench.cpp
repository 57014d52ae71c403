// The export of speed-restriction incidents: the XML document and file name
// of 10 000 incidents with varied texts, and 100 incidents exported over the
// socket transport to the loopback servers, once with the web service
// accepting and once refusing so that every incident is uploaded by FTP.
//   build/bench/bench/export_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/exportoptions.h"
#include "calclib/oversteps/overstep.h"
#include "reportlib/ekasuiincident.h"
#include "reportlib/limexporter.h"
#include "reportlib/testing/fakeftpserver.h"
#include "reportlib/testing/fakehttpserver.h"
#include "reportlib/testing/sockettransport.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Builds an incident whose fields cycle with i by different moduli, so the texts vary across 10
// 000 incidents. For example, i = 14 gives way coordinate 114 and 14.25, type 3, degree 4 and
// length 17. Every fifth incident gets a 0 in the last byte of the brace list.
VEkasuiIncident MakeIncident(int i)
{
    VOverstepData d;
    d.wayCoord = VWayCoord(100 + i % 700, static_cast<float>(i % 1000) + 0.25f);
    d.type = static_cast<uint32_t>(1 + i % 12);
    d.degree = i % 5;
    d.value = 20.0 + (i % 97) * 0.37;
    d.norm = 20;
    d.length = 3 + i % 40;
    d.prkSpeeds = VSpeeds(VSpeed(120), VSpeed(80));
    d.restrictedSpeeds = VSpeeds(VSpeed(60 + i % 3 * 10), VSpeed(40));
    // Every seventh way name carries the XML characters & and <. For example, i = 7 gives "A&B
    // <7>" and i = 8 gives "Путь 8", so ToXml has to escape some of its documents.
    const std::wstring way = (i % 7 == 0) ? L"A&B <" + std::to_wstring(i) + L">" : L"Путь " + std::to_wstring(i % 9);
    return VEkasuiIncident(VEkasuiWay{L"Северный ход " + std::to_wstring(i % 31), L"", way, L"17", L"", L"9000" +
                                                                                                       std::to_wstring(i)},
                           std::make_shared<VBasicOverstep>(d), VTime(), {0.9, 0.6, 0, 1, uint8_t(i % 5 != 0)},
                           static_cast<uint64_t>(i), i % 3, i % 4);
}

// Sets one export option, then marks the singleton initialized after each change, in the same way
// main does with the detect options before the exporter is built.
void SetExport(const wchar_t* name, const std::wstring& value)
{
    VSingleton<VExportOptions>::Instance().GetOption(name).SetValue(value);
    VSingleton<VExportOptions>::SetInitialized();
}

// Exports rows 0 to count − 1, which are all the incidents added to the exporter, and returns the
// mean time per incident. For example, 100 incidents in 500 ms give 5 ms.
double ExportRun(VLimExporter& exporter, int count)
{
    std::vector<std::size_t> rows(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        rows[static_cast<std::size_t>(i)] = static_cast<std::size_t>(i);
    const auto start = Clock::now();
    exporter.ExportSelected(rows);
    return Ms(Clock::now() - start) / count;
}

}  // namespace

int main()
{
    // Only errors are logged during the timed runs.
    VLog::Instance().SetLevel(VLOG_ERROR);
    VSingleton<VDetectOptions>::Instance().GetOption(L"VPS_VENDOR").SetValue(L"ОРБЕЛИСК");
    VSingleton<VDetectOptions>::Instance().GetOption(L"VPS_EKASUI").SetValue(L"ВК-07");
    VSingleton<VDetectOptions>::Instance().GetOption(L"CHIEF").SetValue(L"Иванов И.И.");
    VSingleton<VDetectOptions>::SetInitialized();
    // ToXml reads the options from this snapshot, taken after the three values above are set.
    const VDetectOptions& options = *VSingleton<VDetectOptions>::Snapshot();

    // The incidents are made before the clock starts, so their construction is not part of the
    // ToXml rate.
    constexpr int kDocuments = 10000;
    std::vector<VEkasuiIncident> incidents;
    incidents.reserve(kDocuments);
    for (int i = 0; i < kDocuments; ++i)
        incidents.push_back(MakeIncident(i));
    const VTime today;
    std::size_t bytes = 0;
    auto start = Clock::now();
    // The lengths are summed and printed, so every result is used.
    for (const VEkasuiIncident& incident : incidents)
        bytes += incident.ToXml(options, today).size();
    const double xmlMs = Ms(Clock::now() - start);
    start = Clock::now();
    for (const VEkasuiIncident& incident : incidents)
        bytes += incident.GetFileName().size();
    const double nameMs = Ms(Clock::now() - start);
    // Documents per second come from kDocuments / xmlMs * 1000. For example, 10 000 documents in
    // 200 ms give 50 000 per second.
    std::printf("ToXml: %.0f documents/s (target >= 50000); GetFileName: %.0f names/s (%zu characters)\n",
                kDocuments / xmlMs * 1000, kDocuments / nameMs * 1000, bytes);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "mv-export-bench";
    std::filesystem::create_directories(folder);
    testing_support::FakeHttpServer http;
    testing_support::FakeFtpServer ftp;
    // This password matches MIRVAL_FTP_PASSWORD set below.
    ftp.SetPassword("bench");
    SetExport(L"MIRVAL_HTTP_ADDRESS", L"127.0.0.1:" + std::to_wstring(http.Port()) + L"/incident");
    SetExport(L"MIRVAL_FTP_ADDRESS", Utf8ToWString(ftp.Address()));
    SetExport(L"MIRVAL_FTP_DIRECTORY", L"in");
    SetExport(L"MIRVAL_FTP_USER", L"car");
    SetExport(L"MIRVAL_FTP_PASSWORD", L"bench");
    testing_support::SocketTransport transport(2000);
    VLimExporter exporter(transport);
    exporter.SetFolder(folder.wstring());
    constexpr int kExports = 100;
    for (int i = 0; i < kExports; ++i)
        exporter.AddIncident(MakeIncident(i));

    // The first run uses the HTTP server's default script. The script set next makes every later
    // request get that reply, so each incident of the second run is uploaded by FTP.
    const double webMs = ExportRun(exporter, kExports);
    http.SetScript(testing_support::HttpScript::Answer, "<r><code>5</code></r>");
    const double ftpMs = ExportRun(exporter, kExports);
    // Counts every upload the fake FTP server received over both runs.
    std::size_t uploaded = ftp.Uploads().size();
    std::printf("export, web accepting: %.2f ms per incident (target <= 20)\n", webMs);
    std::printf("export, web refusing then FTP: %.2f ms per incident (%zu uploads)\n", ftpMs, uploaded);
    std::printf("each incident includes the two 1 ms pauses between its steps\n");
    // Removes the folder together with whatever the exporter wrote into it.
    std::filesystem::remove_all(folder);
    return 0;
}
