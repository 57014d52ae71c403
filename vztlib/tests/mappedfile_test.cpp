/*
 * Tests VMappedFile, a file wrapper that opens in read-only, read-write or create mode and maps
 * views at offsets aligned to a granularity. It also reads, writes and appends bounded ranges and
 * inserts or deletes ranges by moving the file's tail. Most tests keep a std::string model of the
 * expected contents, built from Pattern, apply each change to both, and compare the bytes on disk
 * after Close. Refused operations (views past the end, changes in read-only mode, growth beyond a
 * file size limit, competing opens) are expected to return false or null and leave the file's
 * bytes as they were.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <string>

#include "baselib/testing/tempdir.h"
#include "baselib/testing/logcapture.h"
#include "blockfile_support.h"
#include "vztlib/mappedfile.h"

namespace mappedfile_test {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Produces deterministic bytes by stepping a 32-bit linear congruential state and keeping its top
// byte. The seed is multiplied first so that neighbouring seeds start far apart, which means a
// shifted, repeated or swapped piece shows up in a comparison.
std::string Pattern(size_t n, unsigned seed = 1)
{
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1664525u + 1013904223u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

// Maps from the aligned start that GetViewStart gives up to offset + length, copies the bytes out
// and unmaps the view. With a granularity of 4096, offset 4990 would map 904 bytes from 4096 and
// copy from 894 bytes in.
std::string ReadView(VMappedFile& f, uint64_t offset, uint64_t length)
{
    uint64_t start = f.GetViewStart(offset);
    auto* v = static_cast<const char*>(f.MapView(start, offset + length - start));
    if (!v)
        return "<no view>";
    std::string s(v + (offset - start), length);
    // UnmapView takes a non-const pointer, so the const is cast away only to release the view.
    f.UnmapView(const_cast<char*>(v));
    return s;
}

}  // namespace

TEST(MappedFile, OpenModes)
{
    TempDir dir;
    std::string path = dir.file("a.bin");
    VMappedFile f;
    EXPECT_FALSE(f.Open(dir.wfile(L"missing.bin"), VMappedFile::ReadOnly));
    EXPECT_FALSE(f.Open(dir.wfile(L"missing.bin"), VMappedFile::ReadWrite));
    EXPECT_FALSE(f.IsOpen());
    WriteBytes(path, "");
    // Raw values 0 and 4 are refused as modes, and a failed Open leaves the object closed.
    for (int mode : {0, 4}) {
        EXPECT_FALSE(f.Open(dir.wfile(L"a.bin"), static_cast<VMappedFile::Mode>(mode))) << mode;
        EXPECT_FALSE(f.IsOpen());
    }
    // An empty file opens, but nothing can be mapped until it has a size.
    for (int mode : {1, 2}) {
        ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), static_cast<VMappedFile::Mode>(mode))) << mode;
        EXPECT_EQ(f.GetSize(), 0u);
        // A zero-length view is refused even at offset 0, so an empty file cannot be mapped at
        // all.
        EXPECT_EQ(f.MapView(0, 0), nullptr);
        EXPECT_TRUE(f.Close());
    }
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    ASSERT_TRUE(f.SetSize(10));
    void* v = f.MapView(0, 10);
    ASSERT_NE(v, nullptr);
    std::memcpy(v, "0123456789", 10);
    EXPECT_TRUE(f.UnmapView(v));
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadBytes(path), "0123456789");
    // Once closed, the object reports size 0 rather than the last size of the file.
    EXPECT_EQ(f.GetSize(), 0u);

    // Create truncates an existing file.
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::Create));
    EXPECT_EQ(f.GetSize(), 0u);
    EXPECT_EQ(f.MapView(0, 0), nullptr);
    f.Close();
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(MappedFile, ViewsAreBoundsChecked)
{
    TempDir dir;
    WriteBytes(dir.file("a.bin"), Pattern(5000));
    VMappedFile f;
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadOnly));
    EXPECT_EQ(f.MapView(0, 5001), nullptr);
    EXPECT_EQ(f.MapView(5000, 1), nullptr);
    // 4999 + 2 reaches one byte past the 5000-byte end. For UINT64_MAX + 2, unsigned addition
    // wraps to 1, so the bounds check must not rely on the sum alone.
    EXPECT_EQ(f.MapView(4999, 2), nullptr);
    EXPECT_EQ(f.MapView(UINT64_MAX, 2), nullptr);
    EXPECT_NE(f.GetLastError(), 0u);
    EXPECT_EQ(ReadView(f, 4990, 10), Pattern(5000).substr(4990));
    // An address that was never mapped is refused.
    EXPECT_FALSE(f.UnmapView(reinterpret_cast<void*>(0x1000)));
}

TEST(MappedFile, ReadWriteAppendStayInsideTheFile)
{
    TempDir dir;
    WriteBytes(dir.file("a.bin"), "0123456789");
    VMappedFile f;
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    char buf[8] = {};
    EXPECT_TRUE(f.Read(6, buf, 4));
    EXPECT_EQ(std::string(buf, 4), "6789");
    // Reading 4 bytes at 7 would need byte 10 of a 10-byte file, so it fails with no partial read.
    // Write follows the same rule, and a write ending exactly at the end succeeds.
    EXPECT_FALSE(f.Read(7, buf, 4));
    EXPECT_FALSE(f.Write(8, "abc", 3));
    EXPECT_TRUE(f.Write(8, "ab", 2));
    // Both buffers are appended back to back, growing 10 bytes to 13.
    EXPECT_TRUE(f.Append("xy", 2, "z", 1));
    EXPECT_EQ(f.GetSize(), 13u);
    EXPECT_EQ(ReadView(f, 7, 6), "7abxyz");
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("a.bin")), "01234567abxyz");
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadOnly));
    // Read-only mode refuses Write and Append and leaves the size unchanged.
    EXPECT_FALSE(f.Write(0, "q", 1));
    EXPECT_FALSE(f.Append("q", 1, "", 0));
    EXPECT_EQ(f.GetSize(), 13u);
}

// Large appends are written in pieces through a buffer of their own: the
// bytes must come out whole and in order wherever the pieces and the buffer's
// fills meet, and a write that fails half way leaves the file as it was.
TEST(MappedFile, LargeAppendsComeOutWholeOrNotAtAll)
{
    TempDir dir;
    WriteBytes(dir.file("a.bin"), "head");
    VMappedFile f;
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    std::string model = "head";
    // Part sizes sit around 1 << 18 bytes: just over it, exactly it, one short, an empty part on
    // either side, and a second part spanning three times it plus 77.
    const struct {
        size_t first, second;
    } cases[] = {{128, (3u << 18) + 77}, {(1u << 18) + 5, 1}, {1u << 18, 1u << 18}, {0, (1u << 18) - 1}, {7, 0}};
    // Every part gets its own seed, so a part written twice or out of order does not match the
    // model.
    unsigned seed = 2;
    for (const auto& c : cases) {
        const std::string a = Pattern(c.first, seed++), b = Pattern(c.second, seed++);
        ASSERT_TRUE(f.Append(a.data(), a.size(), b.data(), b.size())) << c.first << " + " << c.second;
        model += a + b;
        EXPECT_EQ(f.GetSize(), model.size());
    }
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("a.bin")), model);

    // The file may not grow past 1 MB: an append of 2 MB fails after its
    // first pieces are written, and they are cut off again.
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write beyond RLIMIT_FSIZE fails with an error instead of terminating
    // the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit changes, and it leaves exactly 1 MiB of room over the current size.
    small.rlim_cur = model.size() + (1u << 20);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big = Pattern(2u << 20, 9);
    const bool appended = f.Append("x", 1, big.data(), big.size());
    // Both the limit and the handler are restored before any expectation, so a failed check cannot
    // leave them in place for later tests.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(appended);
    // The pieces written before the failure are cut off again, so the size returns to the model's.
    EXPECT_EQ(f.GetSize(), model.size());
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("a.bin")), model);
}

TEST(MappedFile, ViewStart)
{
    VMappedFile f;
    // The granularity is available without an open file.
    const uint64_t g = f.GetGranularity();
    ASSERT_GT(g, 0u);
    // An offset exactly on a boundary maps from the previous boundary: g gives 0 and g + 1 gives
    // g, so a view always starts strictly below its offset unless the offset is 0.
    EXPECT_EQ(f.GetViewStart(0), 0u);
    EXPECT_EQ(f.GetViewStart(1), 0u);
    EXPECT_EQ(f.GetViewStart(g), 0u);
    EXPECT_EQ(f.GetViewStart(g + 1), g);
    EXPECT_EQ(f.GetViewStart(2 * g), g);
    EXPECT_EQ(f.GetViewStart(2 * g + 1), 2 * g);
}

TEST(MappedFile, InsertAndDeleteMoveTheTail)
{
    TempDir dir;
    std::string path = dir.file("a.bin");
    VMappedFile f;
    const uint64_t g = f.GetGranularity();
    // Larger than one move window, so the tail moves in several steps.
    std::string model = Pattern(40u << 20);
    WriteBytes(path, model);
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));

    struct Step {
        bool insert;
        uint64_t a, b;  // insert: offset, length; delete: target, source
    };
    const Step steps[] = {
        {true, 1000, 100},                 // shorter than the granularity
        {true, 3, 3 * g + 5},              // longer than the granularity
        {true, model.size() + 3 * g + 105, 77},  // at the end: only zeros appended
        {false, 50, 50 + g + 3},
        {false, 17u << 20, (17u << 20) + 20},
        {true, 0, 25u << 20},              // a gap larger than the move window
        {false, 0, 25u << 20},
    };
    for (const auto& s : steps) {
        if (s.insert) {
            ASSERT_TRUE(f.InsertPart(s.a, s.b));
            // Inserted bytes are expected to read back as zeros.
            model.insert(s.a, std::string(s.b, '\0'));
        } else {
            ASSERT_TRUE(f.DeletePart(s.a, s.b));
            // DeletePart(target, source) removes [target, source) by moving the tail from source
            // down to target.
            model.erase(s.a, s.b - s.a);
        }
        ASSERT_EQ(f.GetSize(), model.size());
    }
    // Deleting the last bytes only shrinks the file.
    ASSERT_TRUE(f.DeletePart(model.size() - 10, model.size()));
    model.resize(model.size() - 10);
    f.Close();
    std::string onDisk = ReadBytes(path);
    ASSERT_EQ(onDisk.size(), model.size());
    // EXPECT_TRUE on the comparison keeps a failure from printing two 40 MiB strings.
    EXPECT_TRUE(onDisk == model);
}

TEST(MappedFile, RefusedChangesLeaveTheFileAlone)
{
    TempDir dir;
    std::string path = dir.file("a.bin");
    std::string bytes = Pattern(3000);
    WriteBytes(path, bytes);
    VMappedFile f;
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    // Collects log messages at VLOG_INFO level, so the text each refusal logs can be checked.
    testing_support::LogCapture logged(VLOG_INFO);
    // Target equal to source, an empty deletion, is refused along with a reversed range.
    EXPECT_FALSE(f.DeletePart(100, 100));
    EXPECT_EQ(logged.Texts(),
              std::vector<std::wstring>{L"Delete block: Target >= Source || Source > FileSize"});
    EXPECT_FALSE(f.DeletePart(200, 100));
    EXPECT_FALSE(f.DeletePart(100, 3001));
    // An insert offset beyond the size is refused; an offset equal to the size is allowed, as the
    // insert test shows.
    EXPECT_FALSE(f.InsertPart(3001, 5));
    f.Close();
    // Clears the captured messages, so only the closed-file refusal is checked next.
    logged.Restart();
    EXPECT_FALSE(f.DeletePart(1, 2));
    EXPECT_EQ(logged.Texts(), std::vector<std::wstring>{L"Delete block: file is not loaded"});
    EXPECT_EQ(ReadBytes(path), bytes);

    // A read-only file cannot be changed.
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadOnly));
    EXPECT_FALSE(f.SetSize(10));
    EXPECT_FALSE(f.InsertPart(0, 10));
    EXPECT_FALSE(f.DeletePart(0, 10));
    EXPECT_EQ(f.GetSize(), 3000u);
    f.Close();
    EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(MappedFile, WritersHoldTheFileExclusively)
{
    TempDir dir;
    WriteBytes(dir.file("a.bin"), "abc");
    VMappedFile a, b;
    // Two readers may share the file, but a writer is refused while a reader holds it and a reader
    // is refused while a writer holds it.
    ASSERT_TRUE(a.Open(dir.wfile(L"a.bin"), VMappedFile::ReadOnly));
    EXPECT_TRUE(b.Open(dir.wfile(L"a.bin"), VMappedFile::ReadOnly));
    b.Close();
    EXPECT_FALSE(b.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    a.Close();
    ASSERT_TRUE(a.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));
    EXPECT_FALSE(b.Open(dir.wfile(L"a.bin"), VMappedFile::ReadOnly));
    // Create on a held file is refused and does not truncate it.
    EXPECT_FALSE(b.Open(dir.wfile(L"a.bin"), VMappedFile::Create));
    a.Close();
    EXPECT_EQ(ReadBytes(dir.file("a.bin")), "abc");
}

// A file size limit stands in for a full disk: growth is refused before any
// view can reach unbacked pages, and the file keeps its bytes.
TEST(MappedFile, GrowthBeyondTheAvailableSpaceFailsCleanly)
{
    TempDir dir;
    std::string path = dir.file("a.bin");
    std::string bytes = Pattern(100000);
    WriteBytes(path, bytes);
    VMappedFile f;
    ASSERT_TRUE(f.Open(dir.wfile(L"a.bin"), VMappedFile::ReadWrite));

    bool grew = true, inserted = true;
    uint64_t size = 0;
    {
        // The limit is scoped, so it is lifted before the checks run. Both 300000 and 100000 +
        // 150000 exceed 200000.
        blockfile_support::FileSizeLimit limit(200000);
        ASSERT_TRUE(limit.IsSet());
        grew = f.SetSize(300000);
        inserted = f.InsertPart(500, 150000);
        size = f.GetSize();
    }

    EXPECT_FALSE(grew);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(size, bytes.size());
    // The old last bytes still map, but one byte past the old end does not, so the refused growth
    // did not advance the size.
    EXPECT_EQ(ReadView(f, 99990, 10), bytes.substr(99990));
    EXPECT_EQ(f.MapView(0, 100001), nullptr);
    f.Close();
    EXPECT_EQ(ReadBytes(path), bytes);
}

}  // namespace mappedfile_test
