/*
 * Tests how log archives are collected and written. CollectLogArchiveFiles picks logs from a log
 * folder by age in days and takes every configuration file. WriteLogArchive then writes the
 * collected files into a ZIP with "log/" and "config/" folder entries, and returns an empty wide
 * string on success. The Folders fixture builds aged logs and configuration files in a temporary
 * folder, and ReadZip reads the result back through libzip to check names, order and bytes. The
 * tests expect that contents are fixed at collection time, that a vanished file is logged and
 * skipped, that a failed write leaves nothing behind, that a failed listing throws, and that
 * passwords are masked only in the archived copy.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/options/exportoptions.h"
#include "uilib/logarchive.h"

namespace logarchive_test {

namespace {

namespace fs = std::filesystem;
using testing_support::FileSizeLimit;
using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The entries of a ZIP file in order: name (read as the format says, so a
// UTF-8 name reads back only when its UTF-8 flag is set) and bytes.
std::vector<std::pair<std::string, std::string>> ReadZip(const std::string& path)
{
    int code = 0;
    // The zip_close deleter closes the archive on every return path; code receives libzip's error
    // number when opening fails, and it is shown in the failure message.
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_open(path.c_str(), ZIP_RDONLY, &code), zip_close);
    EXPECT_TRUE(archive) << "cannot open " << path << ": " << code;
    std::vector<std::pair<std::string, std::string>> entries;
    // Returning an empty list makes the callers' size checks fail instead of touching a null
    // archive.
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive.get(), i, ZIP_FL_ENC_STRICT);
        zip_stat_t stat;
        // stat.size is the uncompressed size, so a single zip_fread can fill the buffer with the
        // whole entry.
        zip_stat_index(archive.get(), i, 0, &stat);
        std::string bytes(stat.size, '\0');
        // Zero-size entries, such as the "log/" folder entry or an empty log, are not opened and
        // keep empty bytes.
        if (stat.size) {
            std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen_index(archive.get(), i, 0), zip_fclose);
            // A short read fails the expectation instead of silently handing back a truncated
            // entry.
            EXPECT_EQ(zip_fread(file.get(), bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
        }
        entries.emplace_back(name ? name : "", bytes);
    }
    return entries;
}

// Keeps the entry names in archive order, usually for comparison against a sorted expected list.
std::vector<std::string> Names(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::vector<std::string> names;
    for (const auto& e : entries)
        names.push_back(e.first);
    return names;
}

void SetAge(const std::string& path, double days)
{
    // Days become seconds as a double so fractional ages work: 0.5 days gives 43200 s, which is
    // then cast to the file clock's duration.
    const auto age = std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(days * 86400));
    // Backdates the modification time relative to now, so ages stay correct however long the test
    // takes.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

// What is in the folder, apart from the names given.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    // Lists every entry, hidden files and subfolders included, so a leftover temporary file would
    // show up.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// A log folder with logs aged 0.5, 3, 30 and 400 days, and a configuration
// folder with a dot-file, a Cyrillic name and a name without a dot.
struct Folders {
    // dir must be declared before log and config, because their initializers call dir.file and
    // members are built in declaration order.
    TempDir dir;
    std::string log = dir.file("log");
    std::string config = dir.file("config");
    Folders()
    {
        fs::create_directories(log + "/old");
        fs::create_directories(config);
        // The ages are chosen so the day limits split them: 0.5 falls within 1 day, 3 within 7, 30
        // within 365, and 400 lies outside every case.
        const std::pair<const char*, double> logs[] = {
            {"mirval[20240305].log", 0.5}, {"b.log", 3}, {"c.log", 30}, {"d.log", 400}};
        for (const auto& [name, age] : logs) {
            WriteBytes(log + "/" + name, std::string("log ") + name + "\n");
            SetAge(log + "/" + name, age);
        }
        WriteBytes(log + "/old/inside.log", "not listed\n");  // subfolders are not entered
        WriteBytes(config + "/.debug", "DEBUG_DARK_THEME=0\n");
        WriteBytes(config + "/Настройки.ini", "[a]\n");
        WriteBytes(config + "/noext", "x");
        SetAge(config + "/noext", 4000);  // the configuration has no age limit
    }
    // The archive functions take wide paths, so the UTF-8 folder paths are converted here.
    std::wstring wlog() const { return Utf8ToWString(log); }
    std::wstring wconfig() const { return Utf8ToWString(config); }
};

// Takes a copy and sorts it, so comparisons do not depend on directory or archive order.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LogArchiveTest, DaysChooseTheLogsAndEveryConfigurationFileGoesIn)
{
    Folders f;
    const std::vector<std::string> config = {"config/.debug", "config/Настройки.ini", "config/noext"};
    const struct {
        int days;
        std::vector<std::string> logs;
    } cases[] = {
        {1, {"log/mirval[20240305].log"}},
        {7, {"log/b.log", "log/mirval[20240305].log"}},
        {365, {"log/b.log", "log/c.log", "log/mirval[20240305].log"}},
    };
    // Each case writes its own archive (a1.zip, a7.zip, a365.zip) in the temporary root, outside
    // both collected folders.
    for (const auto& c : cases) {
        const std::string zip = f.dir.file("a" + std::to_string(c.days) + ".zip");
        const auto files = CollectLogArchiveFiles(f.wlog(), f.wconfig(), c.days);
        EXPECT_EQ(WriteLogArchive(Utf8ToWString(zip), files), L"") << c.days;
        const auto entries = ReadZip(zip);
        ASSERT_GE(entries.size(), 2u);
        // The two folder entries first, then the files: logs before settings.
        EXPECT_EQ(entries[0].first, "log/");
        EXPECT_EQ(entries[1].first, "config/");
        std::vector<std::string> logs, settings;
        for (size_t i = 2; i < entries.size(); ++i)
            (entries[i].first.rfind("log/", 0) == 0 ? logs : settings).push_back(entries[i].first);
        EXPECT_EQ(Sorted(logs), c.logs) << c.days;
        EXPECT_EQ(Sorted(settings), Sorted(config)) << c.days;
        EXPECT_EQ(entries.size(), 2 + logs.size() + settings.size());
        // Spot-checks the bytes of one log and of the Cyrillic-named file, which ReadZip only
        // names correctly when the UTF-8 flag is set.
        for (const auto& [name, bytes] : entries) {
            if (name == "log/b.log") {
                EXPECT_EQ(bytes, "log b.log\n");
            } else if (name == "config/Настройки.ini") {
                EXPECT_EQ(bytes, "[a]\n");
            }
        }
    }
}

TEST(LogArchiveTest, NoLogsStillGivesTheLogFolderAndTheConfiguration)
{
    Folders f;
    // With the log folder gone, collection is still expected to succeed and the "log/" entry is
    // still written.
    fs::remove_all(f.log);  // no log folder at all
    const std::string zip = f.dir.file("a.zip");
    EXPECT_EQ(WriteLogArchive(Utf8ToWString(zip), CollectLogArchiveFiles(f.wlog(), f.wconfig(), 1)), L"");
    EXPECT_EQ(Sorted(Names(ReadZip(zip))),
              Sorted({"log/", "config/", "config/.debug", "config/Настройки.ini", "config/noext"}));
}

TEST(LogArchiveTest, ALogWrittenMeanwhileGoesInAsCollected)
{
    Folders f;
    const auto files = CollectLogArchiveFiles(f.wlog(), f.wconfig(), 1);
    {
        // The log grows by over 100000 bytes after collection, but the test expects the archive to
        // hold only the original line.
        std::ofstream more(f.log + "/mirval[20240305].log", std::ios::app);
        more << std::string(100000, 'x') << "\n";
    }
    // The settings read at collection are what goes in, too.
    WriteBytes(f.config + "/.debug", "changed since\n");
    const std::string zip = f.dir.file("a.zip");
    EXPECT_EQ(WriteLogArchive(Utf8ToWString(zip), files), L"");
    std::map<std::string, std::string> entries;
    for (const auto& e : ReadZip(zip))
        entries.insert(e);
    EXPECT_EQ(entries["log/mirval[20240305].log"], "log mirval[20240305].log\n");
    EXPECT_EQ(entries["config/.debug"], "DEBUG_DARK_THEME=0\n");
}

TEST(LogArchiveTest, AnEmptyLogStaysEmptyWhenItGrowsMeanwhile)
{
    Folders f;
    // The log is empty when collected and grows afterwards; the zero length recorded at collection
    // must still hold.
    WriteBytes(f.log + "/mirval[20240305].log", "");
    const auto files = CollectLogArchiveFiles(f.wlog(), f.wconfig(), 1);
    WriteBytes(f.log + "/mirval[20240305].log", "written after the collection\n");
    const std::string zip = f.dir.file("a.zip");
    EXPECT_EQ(WriteLogArchive(Utf8ToWString(zip), files), L"");
    bool found = false;
    for (const auto& [name, bytes] : ReadZip(zip)) {
        if (name == "log/mirval[20240305].log") {
            found = true;
            EXPECT_EQ(bytes, "");
        }
    }
    EXPECT_TRUE(found);
}

TEST(LogArchiveTest, AFileGoneSinceCollectionIsLoggedAndLeftOut)
{
    Folders f;
    const auto files = CollectLogArchiveFiles(f.wlog(), f.wconfig(), 1);
    // The file vanishes between collection and writing; the write still reports success.
    fs::remove(f.log + "/mirval[20240305].log");
    LogCapture log;
    const std::string zip = f.dir.file("a.zip");
    EXPECT_EQ(WriteLogArchive(Utf8ToWString(zip), files), L"");
    // The error must be logged exactly once, naming the wide path joined with "/".
    EXPECT_EQ(log.Count(VLOG_ERROR, L"Не удалось добавить в архив файл " + f.wlog() + L"/mirval[20240305].log"), 1u);
    EXPECT_EQ(Sorted(Names(ReadZip(zip))),
              Sorted({"log/", "config/", "config/.debug", "config/Настройки.ini", "config/noext"}));
}

TEST(LogArchiveTest, AnArchiveThatCannotBeWrittenLeavesNothingAtItsPath)
{
    Folders f;
    const auto files = CollectLogArchiveFiles(f.wlog(), f.wconfig(), 365);
    {
        // The folder is missing: libzip fails only when it writes, at close.
        const std::string zip = f.dir.file("missing/a.zip");
        EXPECT_NE(WriteLogArchive(Utf8ToWString(zip), files), L"");
        // Not even the missing parent folder may be created by a failed write.
        EXPECT_FALSE(fs::exists(f.dir.file("missing")));
    }
    {
        // A folder where the archive should go cannot even be opened, and
        // stays as it was.
        fs::create_directories(f.dir.file("folder/inside"));
        EXPECT_NE(WriteLogArchive(Utf8ToWString(f.dir.file("folder")), files), L"");
        EXPECT_TRUE(fs::is_directory(f.dir.file("folder/inside")));
    }
    {
        // The disk fills up while the archive is written; the archive it was
        // to replace does not stay behind looking like the new one.
        fs::create_directories(f.dir.file("out"));
        const std::string zip = f.dir.file("out/a.zip");
        WriteBytes(zip, "an older archive");
        WriteBytes(f.log + "/mirval[20240305].log", std::string(20000, 'a'));
        const auto big = CollectLogArchiveFiles(f.wlog(), f.wconfig(), 365);
        std::wstring error;
        {
            // The limit is set only within this scope, while the 20000-byte log is written, and is
            // lifted again before the folder is inspected.
            FileSizeLimit limit(300);
            ASSERT_TRUE(limit.IsSet());
            error = WriteLogArchive(Utf8ToWString(zip), big);
        }
        EXPECT_NE(error, L"");
        // The folder must end up empty: neither the older archive nor any temporary file may
        // remain.
        EXPECT_EQ(FolderEntries(f.dir.file("out")), std::vector<std::string>{}) << "temporary or old file left";
    }
}

TEST(LogArchiveTest, AListingThatFailsThrows)
{
    TempDir dir;
    // A folder name longer than the file system takes cannot even be asked about.
    const std::wstring tooLong = dir.wpath() + L"/" + std::wstring(300, L'x');
    // The configuration path is valid; the listing error on the log folder propagates as an
    // exception, unlike a folder that simply does not exist.
    EXPECT_THROW(CollectLogArchiveFiles(tooLong, dir.wpath(), 1), fs::filesystem_error);
}

TEST(LogArchiveTest, PasswordsAreMaskedInTheCopiesOnly)
{
    // The export settings as the program writes them, with passwords of its own.
    Folders f;
    VExportOptions options;
    std::vector<std::string> passwords;
    // Each option whose name ends in PASSWORD gets a distinct value built from its index and
    // Cyrillic text, so any leak is found in UTF-8 form.
    for (size_t i = 0; i < options.GetOptionCount(); ++i) {
        VOption& o = options.GetOptionAt(i);
        if (o.GetName().ends_with(L"PASSWORD")) {
            o.SetValue(L"pw" + std::to_wstring(i) + L"Секрет");
            passwords.push_back(WStringToUtf8(o.GetValue()));
        }
    }
    // At least six password options must exist for the check to cover them.
    ASSERT_GE(passwords.size(), 6u);
    const std::string file = f.config + "/" + WStringToUtf8(VExportOptions::kFileName);
    options.SaveAs(Utf8ToWString(file));
    const std::string onDisk = ReadBytes(file);

    const std::string zip = f.dir.file("a.zip");
    EXPECT_EQ(WriteLogArchive(Utf8ToWString(zip), CollectLogArchiveFiles(f.wlog(), f.wconfig(), 365)), L"");
    bool found = false;
    for (const auto& [name, bytes] : ReadZip(zip)) {
        for (const std::string& p : passwords)
            EXPECT_EQ(bytes.find(p), std::string::npos) << name << " holds " << p;
        if (name == "config/.exportoptions") {
            found = true;
            // Lines are CRLF-separated NAME=value pairs; the password becomes six asterisks while
            // a field that is not a password keeps its value.
            EXPECT_NE(bytes.find("\r\nMIRVAL_FTP_PASSWORD=******\r\n"), std::string::npos);
            EXPECT_NE(bytes.find("\r\nMIRVAL_FTP_USER=GRK\r\n"), std::string::npos);
        }
    }
    EXPECT_TRUE(found);
    // Masking happens only in the archived copy; the file on disk stays byte for byte the same.
    EXPECT_EQ(ReadBytes(file), onDisk);
}

}  // namespace

}  // namespace logarchive_test
