// Throughput of the data file beside plain sequential file I/O of the same
// bytes: 200 parameter blocks of 1 MB of floats are written into a new file,
// the file is closed, opened again (which scans it) and every block is read
// back. Then, in a 1 GB file: replacing the 1 MB block at its start beside
// writing a new 1 MB block and a plain write() of 1 MB, and Close (which
// writes the file anew without the replaced blocks) beside copying the file;
// and one replacement after another with the sync that puts the new block on
// the disk before the old one is marked, beside the same without the sync.
// Usage: vzt_bench [folder] (default: the current folder). The files are
// made in a fresh subfolder and removed at the end; the second part needs
// about 3 GB of free space there.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "platform/fileevents.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/parameters.h"

namespace {

constexpr int kBlocks = 200;
constexpr size_t kFloatsPerBlock = (1u << 20) / sizeof(float);
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

bool WriteAll(int fd, const void* p, size_t n)
{
    auto* c = static_cast<const char*>(p);
    while (n > 0) {
        ssize_t k = ::write(fd, c, n);
        if (k <= 0)
            return false;
        c += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool ReadAll(int fd, void* p, size_t n)
{
    auto* c = static_cast<char*>(p);
    while (n > 0) {
        ssize_t k = ::read(fd, c, n);
        if (k <= 0)
            return false;
        c += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

struct Times {
    double write = 1e30;
    double read = 1e30;
};

// Writes what the file still holds in memory to the disk, then drops the
// file's pages from the page cache, so that the next read comes from disk.
bool FlushAndEvict(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    return ::close(fd) == 0 && ok;
}

// Writes a block of the type whose payload is the bytes, as the ride writes
// its parameters: uncompressed, read from where they are.
bool WriteBlock(VBaseDataFile& f, int type, const std::vector<char>& bytes)
{
    VDataBlock b;
    return b.Attach(type, VDataElementType::Float, bytes.data(), bytes.size(), bytes.size() / 4, 4, 0, false, false) &&
           WriteDataBlock(b, f);
}

// A copy of the file as a user makes one: read() and write() through a
// buffer, then fsync.
bool CopyFile(const std::string& from, const std::string& to)
{
    int in = ::open(from.c_str(), O_RDONLY);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(1u << 20);
    while (ok) {
        ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = WriteAll(out, buffer.data(), static_cast<size_t>(n));
    }
    ok = ok && ::fsync(out) == 0;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

// Replacing a block at the start of a 1 GB file, and closing it.
bool ReplaceInALargeFile(const std::filesystem::path& dir)
{
    constexpr int kLargeBlocks = 1024;  // of 1 MB: 1 GB
    constexpr int kReplacements = 5;
    const std::string path = (dir / "large.vzt").string();
    const std::wstring wpath = StringToWString(path);
    std::vector<char> bytes(1u << 20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 + 7);
    bool ok = true;
    double replace = 1e30, append = 1e30, plain = 1e30, close = 0, copy = 0;
    double synced = 1e30, unsynced = 1e30;
    try {
        VBaseDataFile f;
        f.Open(wpath, VBaseDataFile::Create);
        for (int b = 1; b <= kLargeBlocks && ok; ++b)
            ok = WriteBlock(f, b, bytes);
        f.Close();
        ok = ok && FlushAndEvict(path);
        f.Open(wpath, VBaseDataFile::ReadWrite);
        for (int round = 0; round < kReplacements && ok; ++round) {
            bytes[0] = static_cast<char>(round);
            auto t0 = Clock::now();
            ok = WriteBlock(f, 1, bytes);  // the block at the start of the file
            auto t1 = Clock::now();
            ok = ok && WriteBlock(f, kLargeBlocks + 1 + round, bytes);  // a new block
            auto t2 = Clock::now();
            replace = std::min(replace, Seconds(t0, t1));
            append = std::min(append, Seconds(t1, t2));
        }
        // Replacements one after another: each sync has only its own block
        // to put on the disk.
        for (int round = 0; round < kReplacements && ok; ++round) {
            bytes[1] = static_cast<char>(round);
            auto t0 = Clock::now();
            ok = WriteBlock(f, 1, bytes);
            synced = std::min(synced, Seconds(t0, Clock::now()));
        }
        {
            platform::FileEventRecorder noSync(false);
            for (int round = 0; round < kReplacements && ok; ++round) {
                bytes[2] = static_cast<char>(round);
                auto t0 = Clock::now();
                ok = WriteBlock(f, 1, bytes);
                unsynced = std::min(unsynced, Seconds(t0, Clock::now()));
            }
        }
        const std::string plainPath = (dir / "plain-1mb.bin").string();
        for (int round = 0; round < kReplacements && ok; ++round) {
            auto t0 = Clock::now();
            int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ok = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size()) && ::close(fd) == 0;
            plain = std::min(plain, Seconds(t0, Clock::now()));
        }
        // Both the new file and the copy start from an evicted page cache.
        ok = ok && FlushAndEvict(path);
        auto t0 = Clock::now();
        f.Close();
        close = Seconds(t0, Clock::now());
        f.Open(wpath, VBaseDataFile::ReadOnly);
        ok = ok && f.GetBlockCount() == kLargeBlocks + kReplacements && f.GetBlockEntry(0).GetTypeCode() == 2;
        f.Close();
        ok = ok && FlushAndEvict(path);
        t0 = Clock::now();
        ok = ok && CopyFile(path, (dir / "copy.vzt").string());
        copy = Seconds(t0, Clock::now());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "data file error: %s\n", e.what());
        ok = false;
    }
    if (!ok)
        return false;
    std::printf("\nA 1 GB file of 1 MB blocks; best of %d:\n", kReplacements);
    std::printf("  %-52s %10.2f ms\n", "replace the 1 MB block at the start (WriteDataBlock)", replace * 1e3);
    std::printf("  %-52s %10.2f ms\n", "write a new 1 MB block (WriteDataBlock)", append * 1e3);
    std::printf("  %-52s %10.2f ms\n", "plain write() of 1 MB to a new file", plain * 1e3);
    std::printf("  %-52s %10.2f\n", "replace / write a new block", replace / append);
    std::printf("  %-52s %10.2f\n", "replace / plain write()", replace / plain);
    std::printf("  %-52s %10.2f ms\n", "replace, synced before the old block is marked", synced * 1e3);
    std::printf("  %-52s %10.2f ms\n", "replace without the sync (unsafe on a power cut)", unsynced * 1e3);
    std::printf("  %-52s %10.2f\n", "with the sync / without", synced / unsynced);
    std::printf("  %-52s %10.2f s\n", "Close, writing the file anew (fsync, cold cache)", close);
    std::printf("  %-52s %10.2f s\n", "copy of the file, read()/write(), fsync, cold cache", copy);
    std::printf("  %-52s %10.2f\n", "Close / copy", close / copy);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path base = argc > 1 ? argv[1] : ".";
    std::string tmpl = (base / "vzt-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path dir = tmpl;
    // The tuning file is looked for under HOME: keep it inside the bench folder.
    setenv("HOME", dir.c_str(), 1);
    unsetenv("USERPROFILE");

    std::vector<VParameter> params(kBlocks);
    for (int b = 0; b < kBlocks; ++b) {
        params[b].Create(kFloatsPerBlock, 0, 0.0f);
        for (size_t i = 0; i < kFloatsPerBlock; ++i)
            params[b].GetItem(i) = static_cast<float>(b) * 1000.0f + static_cast<float>(i) * 0.25f;
    }
    const double megabytes = double(kBlocks) * double(kFloatsPerBlock * sizeof(float)) / (1024.0 * 1024.0);

    const std::string plainPath = (dir / "plain.bin").string();
    const std::string vztNarrow = (dir / "bench.vzt").string();
    const std::wstring vztPath = StringToWString(vztNarrow);
    const size_t blockBytes = kFloatsPerBlock * sizeof(float);
    bool ok = true;

    // durable: the writes end with fsync, and the reads start with the
    // file's pages evicted from the page cache.
    auto run = [&](bool durable, Times& plain, Times& vzt) {
        for (int round = 0; round < kRounds && ok; ++round) {
            // Plain sequential write and read of the same bytes; the read
            // keeps every block in an array of its own, as the data file's
            // reader does.
            auto t0 = Clock::now();
            int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (int b = 0; b < kBlocks && fd >= 0; ++b)
                ok = ok && WriteAll(fd, params[b].GetData().data(), blockBytes);
            ok = ok && fd >= 0 && (!durable || ::fsync(fd) == 0) && ::close(fd) == 0;
            auto t1 = Clock::now();
            ok = ok && (!durable || FlushAndEvict(plainPath));
            auto t2 = Clock::now();
            {
                std::vector<std::vector<float>> arrays(kBlocks);
                fd = ::open(plainPath.c_str(), O_RDONLY);
                for (int b = 0; b < kBlocks && fd >= 0; ++b) {
                    arrays[b].resize(kFloatsPerBlock);
                    ok = ok && ReadAll(fd, arrays[b].data(), blockBytes);
                    ok = ok && arrays[b].back() == params[b].GetData().back();
                }
                ok = ok && fd >= 0 && ::close(fd) == 0;
            }
            auto t3 = Clock::now();
            plain.write = std::min(plain.write, Seconds(t0, t1));
            plain.read = std::min(plain.read, Seconds(t2, t3));

            // The data file: write, close, open (scan), load every block.
            try {
                t0 = Clock::now();
                VBaseDataFile f;
                f.Open(vztPath, VBaseDataFile::Create);
                for (int b = 0; b < kBlocks; ++b)
                    ok = ok && params[b].Save(f, b + 1);
                f.Close();
                ok = ok && (!durable || FlushAndEvict(vztNarrow));
                t1 = Clock::now();
                if (durable) {
                    // The eviction after the fsync is not part of the write.
                    t2 = Clock::now();
                } else {
                    t2 = t1;
                }
                {
                    std::vector<VTemplateParameter<float>> arrays(kBlocks);
                    f.Open(vztPath, VBaseDataFile::ReadOnly);
                    ok = ok && f.GetBlockCount() == kBlocks;
                    for (int b = 0; b < kBlocks; ++b) {
                        ok = ok && arrays[b].Load(f, b + 1) && arrays[b].GetCount() == kFloatsPerBlock &&
                             arrays[b].GetData().back() == params[b].GetData().back();
                    }
                    f.Close();
                }
                t3 = Clock::now();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "data file error: %s\n", e.what());
                ok = false;
            }
            vzt.write = std::min(vzt.write, Seconds(t0, t1));
            vzt.read = std::min(vzt.read, Seconds(t2, t3));
        }
    };
    Times warmPlain, warmVzt, diskPlain, diskVzt;
    run(false, warmPlain, warmVzt);
    run(true, diskPlain, diskVzt);

    std::error_code ec;
    if (!ok) {
        std::filesystem::remove_all(dir, ec);
        std::fprintf(stderr, "benchmark failed\n");
        return 1;
    }
    std::printf("%d blocks of %.0f MB of floats, %.0f MB in all; best of %d rounds\n", kBlocks, megabytes / kBlocks,
                megabytes, kRounds);
    auto print = [&](const char* title, const Times& plain, const Times& vzt) {
        std::printf("\n%s\n", title);
        std::printf("  %-36s %10s %10s\n", "", "write MB/s", "read MB/s");
        std::printf("  %-36s %10.0f %10.0f\n", "plain write()/read()", megabytes / plain.write, megabytes / plain.read);
        std::printf("  %-36s %10.0f %10.0f\n", "data file: save / open+scan+load", megabytes / vzt.write,
                    megabytes / vzt.read);
        std::printf("  %-36s %10.2f %10.2f\n", "data file time / plain time", vzt.write / plain.write,
                    vzt.read / plain.read);
    };
    print("In the page cache (no fsync, pages kept):", warmPlain, warmVzt);
    print("On the disk (writes end with fsync, reads start from an evicted cache):", diskPlain, diskVzt);
    params.clear();
    ok = ReplaceInALargeFile(dir);
    std::filesystem::remove_all(dir, ec);
    if (!ok) {
        std::fprintf(stderr, "benchmark failed\n");
        return 1;
    }
    return 0;
}
