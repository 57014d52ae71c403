/*
 * Checks VRestrictionIncidents::Export, which turns a deviation into an incident document. It
 * writes an FTP copy and a web copy under the incident folder, numbers packages, and lists each
 * incident through a callback with the save folder. The fixture sets the option the document needs
 * and a ride with a route, date, save folder and GNSS look-up over two stored points. Tests cover
 * where copies go and their bytes, package counting across rides, the position taken for a
 * deviation, way texts and type, and behaviour when a folder or disk refuses the write.
 */
#include "mv/core/restrictionincident.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"
#include "calclib/aprinfo/routeitem.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/oversteps/overstep.h"

namespace restrictionincident_test {

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

// Tests that export several incidents into one folder vary km, and expect one file per incident.
std::shared_ptr<const VBasicOverstep> MakeDeviation(double coord, int km = 101)
{
    VOverstepData d;
    d.coord = coord;
    d.wayCoord = VWayCoord(km, 250.0f);
    d.type = 1;
    d.degree = 4;
    d.value = 31;
    d.norm = 26;
    d.length = 12;
    return std::make_shared<VBasicOverstep>(d);
}

VPositionInfo MakePosition()
{
    VPositionInfo p;
    p.dirCode = L"12001";
    p.dirName = L"Северный ход";
    p.wayName = L"2";
    p.roadCode = L"17";
    p.ekasuiWayCode = L"100200300";
    return p;
}

// A section with only its way set, enough for the way-type look-up.
VRouteItem MakeSection(const std::wstring& dirCode, const std::wstring& wayCode, int32_t wayType)
{
    auto way = std::make_shared<VDirWay>();
    way->dirCode = dirCode;
    way->wayCode = wayCode;
    way->wayType = wayType;
    return VRouteItem(way, nullptr, nullptr);
}

// The files of one subfolder of the incident folder below base.
std::vector<fs::path> Copies(const std::string& base, const wchar_t* subfolder)
{
    std::vector<fs::path> files;
    // A missing subfolder gives an empty list, not an error.
    const fs::path folder = fs::path(base) / WStringToUtf8(kIncidentFolderName) / WStringToUtf8(subfolder);
    if (fs::is_directory(folder))
        for (const auto& e : fs::directory_iterator(folder))
            files.push_back(e.path());
    return files;
}

class Incidents : public ::testing::Test {
protected:
    Incidents()
    {
        // Without this option no document is written at all, as the IncidentCopies test shows.
        testing_support::SetDetectOption(L"VPS_EKASUI", L"0123");
        ride_.rideDate = testing_support::MakeTime(2026, 3, 4);
        ride_.route = &route_;
        ride_.saveFolder = StringToWString(save_.path());
        // The ride controller's look-up over the positions the ride thread
        // stored: at 1000 m and at 1500 m.
        AddGnssPoint(gnss_, 1000.4, 0.9, 0.6, 150.0);
        AddGnssPoint(gnss_, 1500.0, 0.91, 0.61, 150.0);
        ride_.gnssAt = [this](double x) { return FindGnssPoint(gnss_, x); };
    }

    VEkasuiIncident Export(std::shared_ptr<const VBasicOverstep> deviation, VPositionInfo position = MakePosition())
    {
        // The listing callback records each incident and the folder it is listed with.
        return incidents_.Export(position, deviation, ride_, [this](const VEkasuiIncident& i, const std::wstring& f) {
            listed_.push_back(i);
            listedFolders_.push_back(f);
        });
    }

    testing_support::ScopedOptions options_;
    TempDir save_;
    std::vector<VRouteItem> route_;
    VGnssPoints gnss_;
    VIncidentRide ride_;
    VRestrictionIncidents incidents_;
    std::vector<VEkasuiIncident> listed_;
    std::vector<std::wstring> listedFolders_;
};

TEST_F(Incidents, TwoWholeCopiesDifferOnlyByTheByteOrderMark)
{
    TempDir local;
    ride_.localDirectory = StringToWString(local.path());
    LogCapture log;
    const VEkasuiIncident incident = Export(MakeDeviation(1200.0));

    const auto ftp = Copies(local.path(), kIncidentFtpFolderName);
    const auto web = Copies(local.path(), kIncidentWebFolderName);
    ASSERT_EQ(ftp.size(), 1u);
    ASSERT_EQ(web.size(), 1u);
    EXPECT_EQ(ftp[0].filename(), web[0].filename());
    EXPECT_EQ(ftp[0].filename().string(), WStringToUtf8(incident.GetFileName()));
    const std::string plain = ReadBytes(ftp[0].string());
    // The web copy is the FTP copy's bytes with a UTF-8 byte order mark in front.
    EXPECT_EQ(ReadBytes(web[0].string()), "\xEF\xBB\xBF" + plain);
    EXPECT_EQ(plain.rfind("<?xml", 0), 0u);
    EXPECT_NE(plain.find("PackageNum=\"0\""), std::string::npos);
    // Nothing but the two copies: no temporary file left beside them.
    EXPECT_EQ(std::distance(fs::recursive_directory_iterator(local.path()), fs::recursive_directory_iterator()), 5);
    // Nothing written below the save folder; no failure.
    EXPECT_TRUE(Copies(save_.path(), kIncidentFtpFolderName).empty());
    EXPECT_FALSE(log.Contains(1, L"Не удалось сохранить файл"));

    // Listed with the save folder, as made.
    ASSERT_EQ(listed_.size(), 1u);
    EXPECT_EQ(listed_[0].GetFileName(), incident.GetFileName());
    // Even when the copies go to the local directory, the listed folder is the ride's save folder.
    EXPECT_EQ(listedFolders_[0], ride_.saveFolder);
}

TEST_F(Incidents, LocalDirectoryWithoutAFolderPartGivesTheSaveFolder)
{
    // Neither value has a folder part, so both exports fall back to the save folder. Their km of
    // 101 and 104 keep the two file names apart.
    for (const std::wstring local : {L"", L"xml"}) {
        ride_.localDirectory = local;
        Export(MakeDeviation(1200.0, 101 + static_cast<int>(local.size())));
    }
    EXPECT_EQ(Copies(save_.path(), kIncidentFtpFolderName).size(), 2u);
    EXPECT_EQ(Copies(save_.path(), kIncidentWebFolderName).size(), 2u);
    EXPECT_EQ(GetIncidentBaseFolder(L"/data/out", L"/save"), L"/data/out");
    // A drive-letter path with backslashes does not count as a folder here, so the save folder is
    // used.
    EXPECT_EQ(GetIncidentBaseFolder(L"D:\\Ограничения", L"/save"), L"/save");
}

TEST_F(Incidents, PackageNumbersRunThroughTheRides)
{
    Export(MakeDeviation(1200.0, 101));
    // The next ride: another route, date and save folder; the counter goes on.
    TempDir nextSave;
    std::vector<VRouteItem> nextRoute{MakeSection(L"12001", L"2", 0)};
    ride_.route = &nextRoute;
    ride_.saveFolder = StringToWString(nextSave.path());
    ride_.rideDate = testing_support::MakeTime(2026, 3, 5);
    Export(MakeDeviation(1200.0, 102));
    ASSERT_EQ(listed_.size(), 2u);
    // The package counter lives in incidents_, not in the ride, so it goes on from 0 to 1 across a
    // new route, date and save folder, and 2 comes next.
    EXPECT_EQ(listed_[0].GetPackageNum(), 0u);
    EXPECT_EQ(listed_[1].GetPackageNum(), 1u);
    EXPECT_EQ(incidents_.GetNextPackageNumber(), 2u);
}

TEST_F(Incidents, PositionIsTheLastStoredAtOrBeforeTheDeviation)
{
    Export(MakeDeviation(999.4, 101));   // before the first point
    Export(MakeDeviation(1000.0, 102));  // at it
    Export(MakeDeviation(1499.0, 103));  // between the two
    Export(MakeDeviation(1500.0, 104));  // at the second
    ASSERT_EQ(listed_.size(), 4u);
    const double degrees = 180 / 3.141592653589793;
    // A deviation before the first stored point gets no position.
    EXPECT_FALSE(listed_[0].HasPosition());
    for (int i : {1, 2})
        EXPECT_NEAR(listed_[i].GetLatitude(), 0.9 * degrees, 1e-9) << i;
    EXPECT_NEAR(listed_[3].GetLatitude(), 0.91 * degrees, 1e-9);
    EXPECT_NEAR(listed_[3].GetLongitude(), 0.61 * degrees, 1e-9);
    // A ride without positions at all.
    ride_.gnssAt = nullptr;
    EXPECT_FALSE(Export(MakeDeviation(1500.0, 105)).HasPosition());
    // Drops the unpositioned fifth entry, so the loop below reads only the four files checked
    // above.
    listed_.pop_back();

    // Only the document before the first point names no place.
    const std::string folder = save_.path() + "/" + WStringToUtf8(kIncidentFolderName) + "/" +
                               WStringToUtf8(kIncidentFtpFolderName) + "/";
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        const std::string text = ReadBytes(folder + WStringToUtf8(listed_[i].GetFileName()));
        ASSERT_NE(text.find("<Incident"), std::string::npos) << i;
        // Lat and Lon appear only in the documents of incidents that have a position.
        EXPECT_EQ(text.find("Lat=") != std::string::npos, i > 0) << i;
        EXPECT_EQ(text.find("Lon=") != std::string::npos, i > 0) << i;
    }
}

TEST_F(Incidents, WayTextsAndTypeFromThePositionAndItsSection)
{
    // The position's direction 12001 and way 2 match the second section, whose type 2 becomes the
    // incident's way type.
    route_ = {MakeSection(L"12001", L"1", 1), MakeSection(L"12001", L"2", 2), MakeSection(L"13000", L"2", 0)};
    const VEkasuiIncident incident = Export(MakeDeviation(1200.0));
    const VEkasuiWay& way = incident.GetWay();
    EXPECT_EQ(way.dirText, L"12001");
    EXPECT_EQ(way.wayText, L"2");
    EXPECT_EQ(way.siteId, L"17");
    EXPECT_EQ(way.ekasuiCode, L"100200300");
    EXPECT_EQ(incident.GetWayLabel(), L"12001-2");
    EXPECT_EQ(incident.GetWayType(), 2);
    EXPECT_EQ(incident.GetSpecialization(), 0);
    EXPECT_EQ(incident.GetRideDate(), ride_.rideDate);

    // A position on none of the sections: the first section's type.
    VPositionInfo elsewhere = MakePosition();
    elsewhere.dirCode = L"99999";
    // Without a matching section the first section's type is used. No route, or a section without
    // a way, gives -1.
    EXPECT_EQ(FindIncidentWayType(elsewhere, &route_), 1);
    EXPECT_EQ(FindIncidentWayType(elsewhere, nullptr), -1);
    const std::vector<VRouteItem> unknown{VRouteItem(nullptr, nullptr, nullptr)};
    EXPECT_EQ(FindIncidentWayType(elsewhere, &unknown), -1);
}

TEST_F(Incidents, WayWithoutEkasuiCodeIsExportedWithAWarning)
{
    VPositionInfo position = MakePosition();
    position.ekasuiWayCode.clear();
    LogCapture log;
    const auto deviation = MakeDeviation(1200.0);
    Export(deviation, position);
    // A missing way code is warned about once, and the incident is still exported and listed.
    EXPECT_TRUE(log.Has(L"Отступление " + deviation->GetDebugString() + L" не имеет кода ЕКАСУИ"));
    EXPECT_EQ(log.Count(2, L"не имеет кода ЕКАСУИ"), 1u);
    EXPECT_EQ(listed_.size(), 1u);
    EXPECT_EQ(Copies(save_.path(), kIncidentWebFolderName).size(), 1u);
}

TEST_F(Incidents, UnwritableFolderLogsBothCopiesAndKeepsTheIncidentListed)
{
    // A file where the folder should be: no folder can be made below it,
    // whoever runs the test.
    TempDir local;
    // A plain file at the local directory means no folder can be created below it, for any user.
    testing_support::WriteBytes(local.file("blocked"), "file");
    ride_.localDirectory = StringToWString(local.file("blocked"));
    LogCapture log;
    const VEkasuiIncident incident = Export(MakeDeviation(1200.0));

    const std::wstring base = ride_.localDirectory + L"/" + kIncidentFolderName + L"/";
    EXPECT_TRUE(log.Has(L"Не удалось сохранить файл: " + base + kIncidentFtpFolderName + L"/" + incident.GetFileName()));
    EXPECT_TRUE(log.Has(L"Не удалось сохранить файл: " + base + kIncidentWebFolderName + L"/" + incident.GetFileName()));
    // Both copies fail and each is logged, yet the incident is still listed.
    EXPECT_EQ(log.Count(1, L"Не удалось сохранить файл: "), 2u);
    ASSERT_EQ(listed_.size(), 1u);
    EXPECT_EQ(listed_[0].GetFileName(), incident.GetFileName());
}

TEST_F(Incidents, FailedFtpCopyIsLoggedAndTheWebCopyStillWritten)
{
    // A file where the FTP folder should be.
    const std::string incidents = save_.path() + "/" + WStringToUtf8(kIncidentFolderName);
    fs::create_directories(incidents);
    // A file in place of the FTP subfolder blocks only that copy.
    testing_support::WriteBytes(incidents + "/" + WStringToUtf8(kIncidentFtpFolderName), "file");
    LogCapture log;
    const VEkasuiIncident incident = Export(MakeDeviation(1200.0));
    EXPECT_TRUE(log.Has(L"Не удалось сохранить файл: " + ride_.saveFolder + L"/" + kIncidentFolderName + L"/" +
                        kIncidentFtpFolderName + L"/" + incident.GetFileName()));
    EXPECT_EQ(log.Count(1, L"Не удалось сохранить файл: "), 1u);
    EXPECT_EQ(Copies(save_.path(), kIncidentWebFolderName).size(), 1u);
    // WriteIncidentCopies reports false when either copy fails, even though the web copy was
    // written.
    EXPECT_FALSE(WriteIncidentCopies(incident, ride_.saveFolder));
    EXPECT_EQ(listed_.size(), 1u);
}

TEST(IncidentCopies, NoDocumentWithoutTheDecodingModesAndBothFailuresLogged)
{
    testing_support::ScopedOptions options;  // nothing loaded
    TempDir save;
    VOverstepData d;
    d.wayCoord = VWayCoord(101, 250.0f);
    const VEkasuiIncident incident(MakeEkasuiWay(MakePosition()), std::make_shared<VBasicOverstep>(d), VTime(), {}, 0,
                                   0, 1);
    LogCapture log;
    EXPECT_FALSE(WriteIncidentCopies(incident, StringToWString(save.path())));
    EXPECT_EQ(log.Count(1, L"Не удалось сохранить файл: "), 2u);
    // The logged text comes from the options, which were never loaded.
    EXPECT_TRUE(log.Contains(1, L"is not initialaized"));
    // Nothing is created below the save folder, not even the incident folder.
    EXPECT_TRUE(fs::is_empty(save.path()));
}

TEST_F(Incidents, CopyThatCannotBeWrittenWholeKeepsTheOldOne)
{
    const VEkasuiIncident incident = Export(MakeDeviation(1200.0));
    const auto ftp = Copies(save_.path(), kIncidentFtpFolderName);
    const auto web = Copies(save_.path(), kIncidentWebFolderName);
    ASSERT_EQ(ftp.size(), 1u);
    const std::string ftpBytes = ReadBytes(ftp[0].string());
    const std::string webBytes = ReadBytes(web[0].string());
    LogCapture log;
    {
        // A full disk: the document no longer fits.
        testing_support::FileSizeLimit limit(ftpBytes.size() / 2);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(WriteIncidentCopies(incident, ride_.saveFolder));
    }
    EXPECT_EQ(log.Count(1, L"Не удалось сохранить файл: "), 2u);
    // A copy that cannot be written whole leaves the old bytes unchanged, and no extra file
    // remains beside it.
    EXPECT_EQ(ReadBytes(ftp[0].string()), ftpBytes);
    EXPECT_EQ(ReadBytes(web[0].string()), webBytes);
    EXPECT_EQ(Copies(save_.path(), kIncidentFtpFolderName).size(), 1u);
    EXPECT_EQ(Copies(save_.path(), kIncidentWebFolderName).size(), 1u);
}

}  // namespace

}  // namespace restrictionincident_test
