// A writer of the data file that dies at any moment (killed, a full disk, a
// size limit) leaves every block it had: a committed block is never lost or
// stale, the block being written is found old or new and whole, and a file
// closed normally has the plain layout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baselib/exception.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/childwait.h"
#include "baselib/testing/logcapture.h"
#include "blockfile_support.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"

namespace crashsafety_test {

using namespace blockfile_support;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

std::string Load(VBaseDataFile& f, uint32_t type)
{
    VDataBlock b;
    if (!b.Load(f, static_cast<int>(type), true))
        return "<missing>";
    return std::string(reinterpret_cast<const char*>(b.GetPayload()), b.GetSize());
}

// ---------------------------------------------------------------------------
// The writer that is killed: it replaces and deletes blocks of random types
// and sizes, some compressed, and logs each step before and after.

constexpr uint32_t kTypes = 14;

enum : uint32_t { kBeginWrite = 1, kWritten = 2, kBeginDelete = 3, kDeleted = 4 };

struct LogRecord {
    uint32_t kind;
    uint32_t type;
    uint32_t version;
    uint32_t size;
    uint32_t compressed;
};

struct Version {
    bool present = false;
    uint32_t version = 0;
    uint32_t size = 0;
    bool compressed = false;
};

uint32_t RandomSize(std::mt19937& rng)
{
    const unsigned kind = rng() % 10;
    if (kind < 6)
        return 1 + rng() % 4096;
    if (kind < 9)
        return 4096 + rng() % (256u << 10);
    return (256u << 10) + rng() % (4u << 20);
}

[[noreturn]] void RunWriter(const std::wstring& path, const std::string& logPath, uint32_t seed, uint32_t version)
{
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (log < 0)
        _exit(5);
    auto note = [&](uint32_t kind, uint32_t type, uint32_t v, uint32_t size, bool compressed) {
        const LogRecord r{kind, type, v, size, compressed ? 1u : 0u};
        if (::write(log, &r, sizeof(r)) != static_cast<ssize_t>(sizeof(r)))
            _exit(6);
    };
    try {
        VBaseDataFile f;
        f.Open(path, VBaseDataFile::ReadWrite);
        std::mt19937 rng(seed);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            const unsigned op = rng() % 100;
            const uint32_t type = 1 + rng() % kTypes;
            if (op < 3) {
                f.Close();
                f.Open(path, VBaseDataFile::ReadWrite);
            } else if (op < 8) {
                note(kBeginDelete, type, 0, 0, false);
                const uint64_t index = f.FindBlock(static_cast<int>(type), 0);
                if (index != VBaseDataFile::npos)
                    f.DeleteBlock(index);
                note(kDeleted, type, 0, 0, false);
            } else {
                const uint32_t size = RandomSize(rng);
                const bool compressed = rng() % 5 < 2;
                const std::string bytes = Content(type, version, size, compressed);
                note(kBeginWrite, type, version, size, compressed);
                if (!WriteBlock(f, type, bytes, compressed))
                    _exit(3);
                note(kWritten, type, version, size, compressed);
                ++version;
            }
        }
        f.Close();
    } catch (...) {
        _exit(4);
    }
    _exit(0);
}

// What the checker knows of the file: the current version of every type,
// and the expected bytes of each, made once.
class Model {
public:
    void Set(uint32_t type, const Version& v) { versions_[type] = v; }
    const Version& Get(uint32_t type) { return versions_[type]; }

    const std::string& Bytes(uint32_t type, const Version& v)
    {
        auto& cached = cache_[{type, v.version}];
        if (cached.size() != v.size)
            cached = Content(type, v.version, v.size, v.compressed);
        return cached;
    }

    // Forgets the bytes of versions that are no longer current.
    void Trim()
    {
        for (auto it = cache_.begin(); it != cache_.end();) {
            const Version& v = versions_[it->first.first];
            it = v.present && v.version == it->first.second ? std::next(it) : cache_.erase(it);
        }
    }

    bool Holds(VBaseDataFile& f, uint32_t type, const Version& v)
    {
        const std::string got = Load(f, type);
        if (!v.present)
            return got == "<missing>" && f.FindBlock(static_cast<int>(type), 0) == VBaseDataFile::npos;
        return got.size() == v.size && got == Bytes(type, v);
    }

    // Checks the file against the versions; the type changed when the
    // writer died may hold the older or the newer version, which then
    // becomes the current one.
    void Check(VBaseDataFile& f, const std::optional<std::pair<uint32_t, Version>>& pending, const char* when)
    {
        SCOPED_TRACE(when);
        uint64_t present = 0;
        for (uint32_t type = 1; type <= kTypes; ++type) {
            const Version expected = Get(type);
            if (pending && pending->first == type && Holds(f, type, pending->second)) {
                Set(type, pending->second);
            } else {
                EXPECT_TRUE(Holds(f, type, expected))
                    << "type " << type << ": version " << expected.version << (expected.present ? "" : " (deleted)")
                    << " not found whole";
            }
            present += Get(type).present ? 1 : 0;
            EXPECT_EQ(f.FindBlock(static_cast<int>(type), 1), VBaseDataFile::npos) << "type " << type;
        }
        EXPECT_EQ(f.GetBlockCount(), present);
    }

private:
    std::map<uint32_t, Version> versions_;
    std::map<std::pair<uint32_t, uint32_t>, std::string> cache_;  // by type and version
};

uint32_t EnvNumber(const char* name, uint32_t fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : fallback;
}

}  // namespace

// The child process writes; the parent kills it at a random moment, checks
// the file against the child's log (read only, then open for writing, which
// mends what the crash left), writes on itself, closes, and checks the plain
// layout and the blocks once more. MV_CRASH_KILLS sets the number of kills
// (scripts/crashtest runs many), MV_CRASH_SEED repeats a run.
TEST(CrashSafety, KilledWriterLosesNothing)
{
    const uint32_t kills = EnvNumber("MV_CRASH_KILLS", 50);
    const uint32_t seed = EnvNumber("MV_CRASH_SEED", std::random_device{}());
    SCOPED_TRACE("MV_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    TempDir dir;
    const std::wstring path = dir.wfile(L"ride.vzt");
    const std::string logPath = dir.file("writer.log");

    Model model;
    uint32_t version = 1;
    {
        VBaseDataFile f;
        f.Open(path, VBaseDataFile::Create);
        for (uint32_t type = 1; type <= kTypes; ++type) {
            const Version v{true, version++, RandomSize(rng), rng() % 2 == 0};
            ASSERT_TRUE(WriteBlock(f, type, model.Bytes(type, v), v.compressed));
            model.Set(type, v);
        }
    }

    uint32_t killedInWrite = 0;
    for (uint32_t round = 0; round < kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ::unlink(logPath.c_str());
        const uint32_t childSeed = rng();
        // No other thread runs here that could hold a lock across the fork.
        ASSERT_EQ(testing_support::ThreadsOfThisProcess(), 1);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            RunWriter(path, logPath, childSeed, version);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 150000));
        const testing_support::VChildEnd end = testing_support::KillChild(child);
        ASSERT_TRUE(end.ended) << end.failure;
        ASSERT_TRUE(WIFSIGNALED(end.status)) << "the writer ended by itself with " << WEXITSTATUS(end.status);

        // The log: every completed step is current; the last step begun and
        // not completed may have reached the file or not.
        const std::string log = ReadBytes(logPath);
        std::optional<std::pair<uint32_t, Version>> pending;
        for (size_t at = 0; at + sizeof(LogRecord) <= log.size(); at += sizeof(LogRecord)) {
            LogRecord r;
            std::memcpy(&r, log.data() + at, sizeof(r));
            const Version v{r.kind == kBeginWrite || r.kind == kWritten, r.version, r.size, r.compressed != 0};
            if (r.kind == kBeginWrite || r.kind == kBeginDelete) {
                pending = std::make_pair(r.type, v);
            } else {
                model.Set(r.type, v);
                pending.reset();
            }
            version = std::max(version, r.version + 1);
        }
        {
            VBaseDataFile f;
            const uint64_t size = std::filesystem::file_size(dir.file("ride.vzt"));
            f.Open(path, VBaseDataFile::ReadOnly);
            model.Check(f, pending, "read only after the kill");
            f.Close();
            EXPECT_EQ(std::filesystem::file_size(dir.file("ride.vzt")), size) << "a reader changed the file";
        }
        if (pending)
            ++killedInWrite;
        {
            VBaseDataFile f;
            f.Open(path, VBaseDataFile::ReadWrite);
            model.Check(f, std::nullopt, "open for writing after the kill");
            // Writing on after a crash: replace two types, then close.
            for (int k = 0; k < 2; ++k) {
                const uint32_t type = 1 + rng() % kTypes;
                const Version v{true, version++, RandomSize(rng), rng() % 3 == 0};
                ASSERT_TRUE(WriteBlock(f, type, model.Bytes(type, v), v.compressed));
                model.Set(type, v);
            }
            model.Check(f, std::nullopt, "after writing on");
        }
        ExpectPlainLayout(ReadBytes(dir.file("ride.vzt")));
        {
            VBaseDataFile f;
            f.Open(path, VBaseDataFile::ReadOnly);
            model.Check(f, std::nullopt, "closed normally");
        }
        if (HasFailure())
            return;
        model.Trim();
    }
    std::printf("%u kills, %u of them inside a write or deletion\n", kills, killedInWrite);
}

// A block cut at every length at the end of the file, as a writer killed in
// the middle of an append leaves it: reading ignores it, the next writer
// cuts it off with a log line, and the file is then what it was before.
TEST(CrashSafety, TornLastBlockIsIgnoredAndCutOff)
{
    TempDir dir;
    std::mt19937 rng(11);
    const std::string plain = RandomBytes(rng, 300);
    const std::string packable(2000, 'p');
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        {
            VBaseDataFile f;
            f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::Create);
            ASSERT_TRUE(WriteBlock(f, 1, "first", false));
            ASSERT_TRUE(WriteBlock(f, 2, compressed ? packable : plain, compressed));
        }
        const std::string whole = ReadBytes(dir.file("t.vzt"));
        const size_t last = 1088 + 128 + 5;
        for (size_t cut = last; cut < whole.size(); ++cut) {
            SCOPED_TRACE(cut);
            WriteBytes(dir.file("t.vzt"), whole.substr(0, cut));
            VBaseDataFile f;
            f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::ReadOnly);
            ASSERT_EQ(f.GetBlockCount(), 1u);
            EXPECT_EQ(Load(f, 1), "first");
            f.Close();
            EXPECT_EQ(ReadBytes(dir.file("t.vzt")).size(), cut);

            testing_support::LogCapture logged(VLOG_INFO);
            f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::ReadWrite);
            EXPECT_EQ(f.GetFileSize(), last);
            if (cut > last) {
                const auto lines = logged.Texts();
                ASSERT_FALSE(lines.empty());
                EXPECT_NE(lines.back().find(L"отрезан неполный блок"), std::wstring::npos);
            }
            f.Close();
            ASSERT_EQ(ReadBytes(dir.file("t.vzt")), whole.substr(0, last));
        }
    }
    // A last block whose bytes are all there but not its contents (zeros
    // where the payload should be) fails its checksum and goes the same way.
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(WriteBlock(f, 1, "first", false));
        ASSERT_TRUE(WriteBlock(f, 2, plain, false));
    }
    std::string zeroed = ReadBytes(dir.file("z.vzt"));
    std::fill(zeroed.end() - 300, zeroed.end(), '\0');
    WriteBytes(dir.file("z.vzt"), zeroed);
    VBaseDataFile f;
    f.Open(dir.wfile(L"z.vzt"), VBaseDataFile::ReadWrite);
    EXPECT_EQ(f.GetBlockCount(), 1u);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("z.vzt")).size(), 1088u + 128 + 5);
}

// A power cut keeps the pages of unsynced blocks in any order: behind the
// synced length the file header records, a block whose header or checksum
// fails ends the file, for a reader and for the next writer, which cuts it
// there; the blocks before it stay.
TEST(CrashSafety, UnsyncedBlocksEndAtTheFirstThatFails)
{
    TempDir dir;
    std::string open;  // as a writer leaves it open: three blocks appended, none synced
    std::vector<uint64_t> offsets;
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"u.vzt"), VBaseDataFile::Create);
        std::mt19937 rng(3);
        for (uint32_t type = 1; type <= 3; ++type)
            ASSERT_TRUE(WriteBlock(f, type, RandomBytes(rng, 700), false));
        for (uint64_t i = 0; i < 3; ++i)
            offsets.push_back(f.GetBlockEntry(i).offset);
        open = ReadBytes(dir.file("u.vzt"));
    }
    ASSERT_EQ(vzt_bytes::LoadU64(open.data() + kDataFileSyncedEndOffset), 1088u);
    struct Case {
        const char* name;
        size_t from, length;  // the bytes of the second block zeroed (not landed)
    };
    const Case cases[] = {
        {"a page of the payload missing", 128 + 100, 300},
        {"the header missing (a zero gap)", 0, 128},
        {"the header torn across a page (its mark landed)", 0, 120},
        {"the last byte missing", 128 + 699, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = open;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offsets[1] + c.from), c.length, '\0');
        WriteBytes(dir.file("d.vzt"), bytes);
        VBaseDataFile f;
        f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadOnly);
        ASSERT_EQ(f.GetBlockCount(), 1u);
        EXPECT_EQ(f.GetBlockEntry(0).GetTypeCode(), 1u);
        f.Close();
        f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadWrite);
        EXPECT_EQ(f.GetFileSize(), offsets[1]);
        f.Close();
        const std::string closed = ReadBytes(dir.file("d.vzt"));
        ExpectPlainLayout(closed);
        EXPECT_EQ(closed.substr(1088), open.substr(1088, offsets[1] - 1088));
    }
    // A length inside the file header counts as the header's end.
    std::string inside = open;
    vzt_bytes::StoreU64(inside.data() + kDataFileSyncedEndOffset, 20);
    WriteBytes(dir.file("i.vzt"), inside);
    VBaseDataFile f;
    f.Open(dir.wfile(L"i.vzt"), VBaseDataFile::ReadWrite);
    EXPECT_EQ(f.GetBlockCount(), 3u);
    f.Close();
    ExpectPlainLayout(ReadBytes(dir.file("i.vzt")));

    // Before the synced length the blocks count as whole: they were synced.
    std::string synced = open;
    vzt_bytes::StoreU64(synced.data() + kDataFileSyncedEndOffset, offsets[2]);
    synced[offsets[1] + 128 + 5] ^= 1;
    WriteBytes(dir.file("s.vzt"), synced);
    f.Open(dir.wfile(L"s.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 3u);
    f.Close();

    // A file without a synced length (closed normally) whose last header
    // lost its start the same way: a torn end too.
    std::string closedFile = open;
    vzt_bytes::StoreU64(closedFile.data() + kDataFileSyncedEndOffset, 0);
    std::string torn = RawHeader(4, 10);
    std::fill_n(torn.begin(), 120, '\0');
    WriteBytes(dir.file("t.vzt"), closedFile + torn + "0123");
    f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 3u);
    f.Close();
    f.Open(dir.wfile(L"t.vzt"), VBaseDataFile::ReadWrite);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("t.vzt")), closedFile);
}

// A writer that died between the two steps of a replacement leaves both
// versions; the newer names the older, so every open finds the newer one,
// and an open for writing finishes the job.
TEST(CrashSafety, InterruptedReplacementIsFinished)
{
    TempDir dir;
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(WriteBlock(f, 1, "old one", false));
        ASSERT_TRUE(WriteBlock(f, 2, "other", false));
    }
    const std::string before = ReadBytes(dir.file("r.vzt"));
    // The new version as the first step of a replacement appends it.
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"n.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(WriteBlock(f, 1, "new one", true));
    }
    std::string added = ReadBytes(dir.file("n.vzt")).substr(1088);
    std::string offset(8, '\0');
    vzt_bytes::StoreU64(offset.data(), 1088);
    added.replace(110, 8, offset);
    WriteBytes(dir.file("r.vzt"), before + added);

    VBaseDataFile f;
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 2u);
    EXPECT_EQ(Load(f, 1), "new one");
    EXPECT_EQ(f.FindBlock(1, 1), VBaseDataFile::npos);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("r.vzt")), before + added);

    // The same when the newer version was cut short: the older one holds.
    WriteBytes(dir.file("r.vzt"), before + added.substr(0, added.size() - 1));
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(Load(f, 1), "old one");
    f.Close();

    WriteBytes(dir.file("r.vzt"), before + added);
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadWrite);
    EXPECT_EQ(Load(f, 1), "new one");
    f.Close();
    const std::string closed = ReadBytes(dir.file("r.vzt"));
    ExpectPlainLayout(closed);
    {
        VBaseDataFile g;
        g.Open(dir.wfile(L"plain.vzt"), VBaseDataFile::Create);
        ASSERT_TRUE(WriteBlock(g, 2, "other", false));
        ASSERT_TRUE(WriteBlock(g, 1, "new one", true));
    }
    EXPECT_EQ(closed, ReadBytes(dir.file("plain.vzt")));

    // An offset that names no block of the type is not taken for one.
    added.replace(110, 8, std::string("\x40\x04\0\0\0\0\0\0", 8));  // 1088: type 1 there, but...
    std::string other = added;
    PutU32(other, 8, 2);  // ...this block is of type 2
    WriteBytes(dir.file("r.vzt"), before + other);
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 3u);
    EXPECT_EQ(Load(f, 1), "old one");
}

// Replacing and deleting only append and mark: no other block moves and no
// byte of it changes, and the cost does not depend on what lies behind.
TEST(CrashSafety, ChangesTouchOnlyTheirBlock)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"a.vzt"), VBaseDataFile::Create);
    std::mt19937 rng(5);
    for (uint32_t type = 1; type <= 5; ++type)
        ASSERT_TRUE(WriteBlock(f, type, RandomBytes(rng, 1000 * type), false));
    const std::string before = ReadBytes(dir.file("a.vzt"));
    std::vector<uint64_t> offsets;
    for (uint64_t i = 0; i < f.GetBlockCount(); ++i)
        offsets.push_back(f.GetBlockEntry(i).offset);

    ASSERT_TRUE(WriteBlock(f, 1, "first again", false));
    f.DeleteBlock(f.FindBlock(3, 0));
    const std::string during = ReadBytes(dir.file("a.vzt"));
    ASSERT_EQ(during.size(), before.size() + 128 + 11);
    // Only the type codes of the two old blocks changed (to the mark), and
    // the synced length in the file header.
    EXPECT_EQ(vzt_bytes::LoadU64(during.data() + kDataFileSyncedEndOffset), before.size() + 128 + 11);
    for (size_t i = 0; i < before.size(); ++i) {
        const bool marked = (i >= offsets[0] + 8 && i < offsets[0] + 12) || (i >= offsets[2] + 8 && i < offsets[2] + 12) ||
                            (i >= kDataFileSyncedEndOffset && i < kDataFileSyncedEndOffset + 8);
        if (!marked) {
            ASSERT_EQ(during[i], before[i]) << i;
        }
    }
    EXPECT_EQ(GetU32(during, offsets[0] + 8), kDeletedBlockType);
    EXPECT_EQ(GetU32(during, offsets[2] + 8), kDeletedBlockType);
    EXPECT_EQ(f.GetBlockEntry(0).offset, offsets[1]);
    EXPECT_EQ(f.GetBlockEntry(1).offset, offsets[3]);

    // A reader of that moment passes the marked blocks.
    {
        VBaseDataFile r;
        WriteBytes(dir.file("copy.vzt"), during);
        r.Open(dir.wfile(L"copy.vzt"), VBaseDataFile::ReadOnly);
        EXPECT_EQ(r.GetBlockCount(), 4u);
        EXPECT_EQ(Load(r, 1), "first again");
        EXPECT_EQ(Load(r, 3), "<missing>");
    }
    f.Close();
    ExpectPlainLayout(ReadBytes(dir.file("a.vzt")));
}

// A file closed after replacements and deletions holds the same bytes as a
// file into which only the final blocks were written, in the same order.
TEST(CrashSafety, ClosedFileEqualsOneWrittenPlainly)
{
    TempDir dir;
    std::mt19937 rng(17);
    std::vector<std::pair<uint32_t, std::string>> order;  // the final blocks, oldest write first
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"busy.vzt"), VBaseDataFile::Create);
        for (int step = 0; step < 200; ++step) {
            const uint32_t type = 1 + rng() % 8;
            auto it = std::find_if(order.begin(), order.end(), [&](const auto& b) { return b.first == type; });
            if (it != order.end())
                order.erase(it);
            if (rng() % 6 == 0) {
                const uint64_t index = f.FindBlock(static_cast<int>(type), 0);
                if (index != VBaseDataFile::npos)
                    f.DeleteBlock(index);
            } else {
                std::string bytes = RandomBytes(rng, 1 + rng() % 5000);
                ASSERT_TRUE(WriteBlock(f, type, bytes, false));
                order.emplace_back(type, bytes);
            }
            if (step % 50 == 49) {
                f.Close();
                f.Open(dir.wfile(L"busy.vzt"), VBaseDataFile::ReadWrite);
            }
        }
    }
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"plain.vzt"), VBaseDataFile::Create);
        for (const auto& [type, bytes] : order)
            ASSERT_TRUE(WriteBlock(f, type, bytes, false));
    }
    const std::string busy = ReadBytes(dir.file("busy.vzt"));
    ExpectPlainLayout(busy);
    EXPECT_TRUE(busy == ReadBytes(dir.file("plain.vzt")));
}

// Marked blocks are dropped while the file is open once they take up more
// than half of it: rewriting one large block again and again does not make
// the file grow without end.
TEST(CrashSafety, WasteIsDroppedWhileOpen)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"w.vzt"), VBaseDataFile::Create);
    std::mt19937 rng(23);
    const std::string small = RandomBytes(rng, 1000);
    ASSERT_TRUE(WriteBlock(f, 2, small, false));
    std::string big;
    for (int k = 0; k < 8; ++k) {
        big = RandomBytes(rng, 12u << 20);
        ASSERT_TRUE(WriteBlock(f, 1, big, false));
        EXPECT_LE(f.GetFileSize(), 1088u + 2 * 128 + 1000 + 4 * (12u << 20));
    }
    EXPECT_TRUE(Load(f, 1) == big);
    EXPECT_EQ(Load(f, 2), small);
}

// Writing the file anew needs room for a second copy; when the disk has
// none, Close leaves the file as it was, valid, and no copy behind.
TEST(CrashSafety, RewriteOnAFullDiskKeepsTheFile)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"f.vzt"), VBaseDataFile::Create);
    ASSERT_TRUE(WriteBlock(f, 1, std::string(20000, 'a'), false));
    ASSERT_TRUE(WriteBlock(f, 2, std::string(20000, 'b'), false));
    ASSERT_TRUE(WriteBlock(f, 1, std::string(20000, 'c'), false));
    const uint64_t size = f.GetFileSize();

    testing_support::LogCapture logged(VLOG_INFO);
    {
        FileSizeLimit limit(30000);  // the new file cannot reach the size of the blocks
        ASSERT_TRUE(limit.IsSet());
        f.Close();
    }

    const auto lines = logged.Texts();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind(L"Не удалось переписать файл данных", 0), 0u);
    EXPECT_EQ(ReadBytes(dir.file("f.vzt")).size(), size);
    EXPECT_FALSE(std::ifstream(dir.file("f.vzt.rewrite")).good());
    f.Open(dir.wfile(L"f.vzt"), VBaseDataFile::ReadOnly);
    EXPECT_EQ(f.GetBlockCount(), 2u);
    EXPECT_EQ(Load(f, 1), std::string(20000, 'c'));
    EXPECT_EQ(Load(f, 2), std::string(20000, 'b'));
    f.Close();

    // A copy left behind by a writer that died before the rename goes at the
    // next open for writing; the next close writes the file plainly.
    WriteBytes(dir.file("f.vzt.rewrite"), "half a copy");
    f.Open(dir.wfile(L"f.vzt"), VBaseDataFile::ReadWrite);
    EXPECT_FALSE(std::ifstream(dir.file("f.vzt.rewrite")).good());
    f.Close();
    ExpectPlainLayout(ReadBytes(dir.file("f.vzt")));
}

// Whatever a file holds (torn, marked, replacement offsets that name
// anything, sizes that lie), opening it, reading every block, mending it and
// closing it never reads outside the file or crashes, and a file closed for
// writing comes out in the plain layout or unchanged.
TEST(CrashSafety, DamagedFilesNeverCrashTheReader)
{
    TempDir dir;
    std::string live;  // a file as a writer leaves it open: marked blocks, offsets set
    {
        VBaseDataFile f;
        f.Open(dir.wfile(L"src.vzt"), VBaseDataFile::Create);
        std::mt19937 rng(31);
        for (int step = 0; step < 30; ++step) {
            const uint32_t type = 1 + rng() % 6;
            ASSERT_TRUE(WriteBlock(f, type, RandomBytes(rng, 1 + rng() % 3000), rng() % 3 == 0));
            if (step % 7 == 6)
                f.DeleteBlock(f.FindBlock(static_cast<int>(1 + rng() % 6), 0));
        }
        live = ReadBytes(dir.file("src.vzt"));
    }
    // The offsets of the headers, to aim damage at their fields.
    std::vector<size_t> headers;
    for (size_t pos = 1088; pos + 128 <= live.size(); pos += 128 + GetU32(live, pos + 4))
        headers.push_back(pos);
    ASSERT_GT(headers.size(), 20u);

    std::mt19937 rng(37);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = live;
        for (int k = 1 + rng() % 3; k > 0; --k) {
            const size_t h = headers[rng() % headers.size()];
            switch (rng() % 6) {
            case 0: PutU32(bytes, h + 4, rng() % 2 ? rng() : GetU32(bytes, h + 4) + rng() % 64 - 32); break;
            case 1: PutU32(bytes, h + 8, rng() % 2 ? kDeletedBlockType : 1 + rng() % 6); break;
            case 2: vzt_bytes::StoreU64(bytes.data() + h + 110, rng() % 2 ? headers[rng() % headers.size()] : rng()); break;
            case 3: PutU32(bytes, h + 12, rng()); break;
            case 4: bytes[h + 128 + rng() % 16] ^= static_cast<char>(1 + rng() % 255); break;
            default: bytes.resize(1088 + rng() % (bytes.size() - 1088)); break;
            }
            if (h + 128 > bytes.size())
                break;
        }
        WriteBytes(dir.file("d.vzt"), bytes);
        for (auto mode : {VBaseDataFile::ReadOnly, VBaseDataFile::ReadWrite}) {
            VBaseDataFile f;
            f.Open(dir.wfile(L"d.vzt"), mode);
            for (uint64_t i = 0; i < f.GetBlockCount(); ++i) {
                const int type = static_cast<int>(f.GetBlockEntry(i).GetTypeCode());
                VDataBlock b;
                try {
                    if (b.Load(f, type, rng() % 2 == 0) && b.GetSize() > 0) {
                        volatile unsigned char touch = b.GetPayload()[b.GetSize() - 1];
                        (void)touch;
                    }
                } catch (const VException&) {
                    // a block the container refuses to map
                }
                b.ReleaseFileBlock(f, type);
            }
        }
        // Closed after an open for writing: no marked block is left, or the
        // file could not be written anew and stands as it was.
        const std::string after = ReadBytes(dir.file("d.vzt"));
        VBaseDataFile f;
        f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadOnly);
        for (uint64_t i = 0; i < f.GetBlockCount(); ++i)
            EXPECT_NE(f.GetBlockEntry(i).GetTypeCode(), kDeletedBlockType);
        EXPECT_LE(after.size(), bytes.size());
    }
}

}  // namespace crashsafety_test
