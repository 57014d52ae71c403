/*
 * Tests for VBaseDataFile, a file made of a fixed 1088-byte header followed by blocks, each a
 * 128-byte header and its payload. The tests build files byte by byte with the blockfile_support
 * helpers (FileHeader, RawBlock, RawHeader, PutU32), open them in Create, ReadOnly or ReadWrite
 * mode, and compare the block list (offset and type code) and the raw file bytes against expected
 * values. They cover creating a file, the type check on open, insert, find, load and delete, the
 * scan that rebuilds the block list from damaged files, a random sequence checked against a model,
 * size diagnostics logged during the scan, and refused insertions when the disk is full.
 */
#include <gtest/gtest.h>


#include <map>
#include <random>
#include <string>
#include <vector>

#include "baselib/exception.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/logcapture.h"
#include "blockfile_support.h"
#include "vztlib/datafile.h"

namespace datafile_test {

using namespace blockfile_support;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Runs f and turns the result into one comparable string: the VException description, or the
// std::exception message prefixed with "std: ", or "<no exception>" when nothing was thrown. An
// expected error that never comes then shows up as a mismatch instead of passing silently. Each
// byte of what() becomes one wide character, and other exception types pass through.
template <class F>
std::wstring ThrownDescription(F&& f)
{
    try {
        f();
    } catch (const VException& e) {
        return e.GetDescription();
    } catch (const std::exception& e) {
        return L"std: " + std::wstring(e.what(), e.what() + std::strlen(e.what()));
    }
    return L"<no exception>";
}

// One block-list entry reduced to its offset and type code; the defaulted == lets whole vectors of
// them be compared with EXPECT_EQ.
struct Listed {
    uint64_t offset;
    uint32_t type;
    bool operator==(const Listed&) const = default;
};

// Takes a snapshot of the block list in index order, so it is only valid until the next change to
// f.
std::vector<Listed> ListOf(const VBaseDataFile& f)
{
    std::vector<Listed> out;
    for (uint64_t i = 0; i < f.GetBlockCount(); ++i)
        out.push_back({f.GetBlockEntry(i).offset, f.GetBlockEntry(i).GetTypeCode()});
    return out;
}

// Lets gtest print Listed values in failure messages, e.g. {1088, 5}.
std::ostream& operator<<(std::ostream& os, const Listed& l)
{
    return os << "{" << l.offset << ", " << l.type << "}";
}

// Overrides the CheckFileType hook so a test can count how often Open calls it and force its
// answer; false makes Open refuse the file.
class CountingFile : public VBaseDataFile {
public:
    bool answer = true;
    int asked = 0;
    bool CheckFileType() override
    {
        ++asked;
        return answer;
    }
};

}  // namespace

TEST(DataFile, NewFileHasTheExactHeader)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"new.vzt"), VBaseDataFile::Create);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetBlockCount(), 0u);
    EXPECT_EQ(f.GetFileName(), dir.wfile(L"new.vzt"));
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    std::string bytes = ReadBytes(dir.file("new.vzt"));
    // An empty new file is the header alone: the magic string at 0, single bytes 3, 64, 1 and 1 at
    // offsets 4, 8, 12 and 16, and 1020 low byte first at 28 and 29 (0xFC, 0x03). All other bytes
    // are zero.
    ASSERT_EQ(bytes.size(), 1088u);
    std::string expected(1088, '\0');
    expected.replace(0, 4, std::string("VZT\0", 4));
    const std::pair<size_t, unsigned char> values[] = {{4, 3}, {8, 64}, {12, 1}, {16, 1}};
    for (auto [at, v] : values)
        expected[at] = static_cast<char>(v);
    expected[28] = static_cast<char>(1020 & 0xFF);
    expected[29] = static_cast<char>(1020 >> 8);
    // Compared with == so a failure reports true or false instead of printing two 1088-byte
    // strings.
    EXPECT_TRUE(bytes == expected);
}

TEST(DataFile, OpenChecksWhatItCan)
{
    TempDir dir;
    WriteBytes(dir.file("empty.vzt"), FileHeader());
    // Both modes that open an existing file call CheckFileType exactly once per Open.
    for (auto mode : {VBaseDataFile::ReadOnly, VBaseDataFile::ReadWrite}) {
        CountingFile f;
        f.Open(dir.wfile(L"empty.vzt"), mode);
        EXPECT_EQ(f.GetBlockCount(), 0u);
        EXPECT_EQ(f.asked, 1);
    }
    CountingFile wrong;
    wrong.answer = false;
    EXPECT_EQ(ThrownDescription([&] { wrong.Open(dir.wfile(L"empty.vzt"), VBaseDataFile::ReadWrite); }), L"Неверный тип файла");
    EXPECT_FALSE(wrong.IsOpen());
    // A refused open does not keep the file held.
    VBaseDataFile other;
    other.Open(dir.wfile(L"empty.vzt"), VBaseDataFile::ReadWrite);

    // One byte short of the 1088-byte header, so reading the header fails.
    WriteBytes(dir.file("short.vzt"), FileHeader().substr(0, 1087));
    VBaseDataFile f;
    EXPECT_EQ(ThrownDescription([&] { f.Open(dir.wfile(L"short.vzt"), VBaseDataFile::ReadOnly); }), L"Не удалось прочитать заголовок файла");
    EXPECT_EQ(ThrownDescription([&] { f.Open(dir.wfile(L"missing.vzt"), VBaseDataFile::ReadOnly); }), L"Не удалось открыть файл");
    // 7 is not a Mode enumerator; Open reports it with the same message as a file that cannot be
    // opened.
    EXPECT_EQ(ThrownDescription([&] { f.Open(dir.wfile(L"empty.vzt"), static_cast<VBaseDataFile::Mode>(7)); }), L"Не удалось открыть файл");
    EXPECT_FALSE(f.IsOpen());
    // The VException for a missing file carries the path in its details.
    try {
        f.Open(dir.wfile(L"missing.vzt"), VBaseDataFile::ReadOnly);
    } catch (const VException& e) {
        EXPECT_EQ(e.GetDetails(), dir.wfile(L"missing.vzt"));
    }
}

TEST(DataFile, InsertFindLoadDelete)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"a.vzt"), VBaseDataFile::Create);
    // b is longer than 65535 bytes, so its size needs more than 16 bits in the header.
    const std::string a = "first payload", b = std::string(70000, 'b'), c = "c";
    auto insert = [&](uint32_t type, const std::string& payload, uint64_t index) {
        std::string h = RawHeader(type, static_cast<uint32_t>(payload.size()));
        f.InsertBlock(h.data(), payload.data(), index);
    };
    insert(5, a, 0);
    f.AppendBlock(RawHeader(7, b.size()).data(), b.data());
    // Index 0 writes at 1088 and moves all others behind it.
    insert(5, c, 0);
    // Offsets: c at 1088, a at 1088 + 128 + 1 = 1217, and b at 1217 + 128 + 13 = 1358.
    EXPECT_EQ(ListOf(f), (std::vector<Listed>{{1088, 5}, {1088 + 129, 5}, {1088 + 129 + 128 + a.size(), 7}}));
    // FindBlock(type, n) gives the index of the n-th block of that type, or npos when there are
    // fewer than n + 1 of them.
    EXPECT_EQ(f.FindBlock(5, 0), 0u);
    EXPECT_EQ(f.FindBlock(5, 1), 1u);
    EXPECT_EQ(f.FindBlock(5, 2), VBaseDataFile::npos);
    EXPECT_EQ(f.FindBlock(7, 1), VBaseDataFile::npos);
    EXPECT_EQ(f.FindBlock(9, 0), VBaseDataFile::npos);
    EXPECT_EQ(LoadPayload(f, 0), c);
    EXPECT_EQ(LoadPayload(f, 2), b);
    EXPECT_EQ(ThrownDescription([&] { f.LoadBlock(3); }), L"Блок не найден в файле");
    // The prefix is "std: " (5 characters) plus "Null pointer" (12), which is 17 characters.
    EXPECT_EQ(ThrownDescription([&] { f.InsertBlock(nullptr, a.data(), 0); }).substr(0, 17), L"std: Null pointer");

    // A middle block is marked and leaves the list; the others stay where
    // they are until the file is closed. The last one is cut off.
    const uint64_t sizeBefore = f.GetFileSize();
    // Removing a leaves its bytes in place, so b stays at 1358 and the file size is unchanged.
    f.DeleteBlock(1);
    EXPECT_EQ(ListOf(f), (std::vector<Listed>{{1088, 5}, {1088 + 129 + 128 + a.size(), 7}}));
    EXPECT_EQ(f.GetFileSize(), sizeBefore);
    EXPECT_EQ(LoadPayload(f, 1), b);
    // b is now the last block, so the file is cut to its offset of 1358, and the dead bytes of a
    // remain until Close rewrites the file.
    f.DeleteBlock(1);
    EXPECT_EQ(f.GetFileSize(), 1088u + 129u + 128u + a.size());
    f.DeleteBlock(5);  // outside the list: nothing
    EXPECT_EQ(f.GetBlockCount(), 1u);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("a.vzt")), FileHeader() + RawBlock(5, c));

    // A read-only file refuses changes and keeps its bytes.
    f.Open(dir.wfile(L"a.vzt"), VBaseDataFile::ReadOnly);
    // In ReadOnly mode an index inside the list and one past its end fail with the same message.
    EXPECT_EQ(ThrownDescription([&] { insert(3, a, 0); }), L"Не удалось добавить блок данных");
    EXPECT_EQ(ThrownDescription([&] { insert(3, a, 5); }), L"Не удалось добавить блок данных");
    EXPECT_EQ(ThrownDescription([&] { f.DeleteBlock(0); }), L"Не удалось удалить блок данных (delete part)");
    EXPECT_EQ(LoadPayload(f, 0), c);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("a.vzt")), FileHeader() + RawBlock(5, c));
}

// Payloads that contain the block mark are read as payload, because the scan follows each valid
// header's size to the next block; the count stays at three.
TEST(DataFile, APayloadHoldingTheMarkIsNotABlock)
{
    TempDir dir;
    std::string file = FileHeader() + RawBlock(1, PayloadWithMark(99, 10)) + RawBlock(2, "two") +
                       RawBlock(3, PayloadWithMark(98, 0));
    WriteBytes(dir.file("a.vzt"), file);
    VBaseDataFile f;
    f.Open(dir.wfile(L"a.vzt"), VBaseDataFile::ReadOnly);
    ASSERT_EQ(f.GetBlockCount(), 3u);
    EXPECT_EQ(f.GetBlockEntry(0).GetTypeCode(), 1u);
    EXPECT_EQ(f.GetBlockEntry(1).GetTypeCode(), 2u);
    EXPECT_EQ(f.GetBlockEntry(2).GetTypeCode(), 3u);
    EXPECT_EQ(LoadPayload(f, 0), PayloadWithMark(99, 10));
}

// Damaged files: the scan falls back to searching for the mark where the
// chain of headers breaks, and finds the blocks that are still whole.
TEST(DataFile, ScanRecoversAfterDamage)
{
    const std::string p1 = "payload one", p2 = "payload two two", p3 = std::string(300, 'z');
    const std::string good = FileHeader() + RawBlock(1, p1) + RawBlock(2, p2) + RawBlock(3, p3);
    // b2 = 1088 + 128 + 11 = 1227 and b3 = 1227 + 128 + 15 = 1370.
    const size_t b1 = 1088, b2 = b1 + 128 + p1.size(), b3 = b2 + 128 + p2.size();

    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Listed> expected;
    };
    std::vector<Case> cases;
    {
        std::string s = good;
        PutU32(s, b1 + 4, p1.size() - 3);  // understated: three bytes left over
        cases.push_back({"understated size", s, {{b1, 1}, {b2, 2}, {b3, 3}}});
    }
    {
        std::string s = good;
        PutU32(s, b1 + 4, p1.size() + 40);  // overstated: reaches into the next header
        cases.push_back({"overstated size", s, {{b1, 1}, {b2, 2}, {b3, 3}}});
    }
    {
        std::string s = good;
        // Changing the byte at header offset 121 breaks the second block's mark, so that block is
        // dropped while the third is still found by the search.
        s[b2 + 121] = 'X';  // the second header lost its mark
        cases.push_back({"broken mark", s, {{b1, 1}, {b3, 3}}});
    }
    {
        std::string s = good;
        // The second block stays listed, and the search after it still finds the third block.
        PutU32(s, b2 + 4, 0xFFFFFFF0u);  // a huge length in a middle block
        cases.push_back({"huge length", s, {{b1, 1}, {b2, 2}, {b3, 3}}});
    }
    {
        // A last block that runs past the end is one cut short by a crash.
        std::string s = good;
        PutU32(s, b3 + 4, 0xFFFFFFF0u);
        cases.push_back({"huge length at the end", s, {{b1, 1}, {b2, 2}}});
    }
    // Only 100 of the 300 payload bytes remain, so the last block is not listed.
    cases.push_back({"cut inside the last payload", good.substr(0, b3 + 128 + 100), {{b1, 1}, {b2, 2}}});
    cases.push_back({"cut inside the last header", good.substr(0, b3 + 60), {{b1, 1}, {b2, 2}}});
    // Five junk bytes move the only block to 1093.
    cases.push_back({"garbage before the first block", FileHeader() + "junk!" + RawBlock(1, p1), {{b1 + 5, 1}}});
    cases.push_back({"garbage behind the last block", good + "trailing", {{b1, 1}, {b2, 2}, {b3, 3}}});
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.file("d.vzt"), c.bytes);
        VBaseDataFile f;
        f.Open(dir.wfile(L"d.vzt"), VBaseDataFile::ReadOnly);
        EXPECT_EQ(ListOf(f), c.expected);
        // Every listed block either loads whole or is refused with an
        // exception; nothing reads outside the file.
        for (uint64_t i = 0; i < f.GetBlockCount(); ++i) {
            try {
                const VDataFileBlockEntry* e = f.LoadBlock(i);
                ASSERT_NE(e, nullptr);
                uint32_t stored = vzt_bytes::LoadU32(e->header + 4);
                // The stored size must keep the payload view inside the file bytes that were
                // written.
                EXPECT_LE(e->offset + 128 + stored, c.bytes.size());
                std::string touched(reinterpret_cast<const char*>(e->data), stored);  // ASan checks every byte
                EXPECT_EQ(touched.size(), stored);
                f.UnloadBlock(i);
            } catch (const VException& e) {
                EXPECT_EQ(e.GetDescription(), L"Не удалось загрузить блок данных");
            }
        }
    }
}

TEST(DataFile, BlockAcrossTheScanWindowIsFound)
{
    // The window is 16 MiB (16777216 bytes). Block 2's header starts 60, 128 and 121 bytes before
    // the window's end, so it either crosses the boundary or starts exactly on it.
    const uint64_t window = 16u << 20;
    TempDir dir;
    for (uint64_t headerAt : {1088 + window - 60, 1088 + window - 128, 1088 + window - 121}) {
        SCOPED_TRACE(headerAt);
        // Payload length that puts block 2's header at headerAt, e.g. 16777216 - 60 - 128 =
        // 16777028 bytes.
        std::string first(headerAt - 1088 - 128, 'p');
        std::string file = FileHeader() + RawBlock(1, first) + RawBlock(2, "across");
        WriteBytes(dir.file("w.vzt"), file);
        VBaseDataFile f;
        f.Open(dir.wfile(L"w.vzt"), VBaseDataFile::ReadOnly);
        EXPECT_EQ(ListOf(f), (std::vector<Listed>{{1088, 1}, {headerAt, 2}}));
        EXPECT_EQ(LoadPayload(f, 1), "across");
        f.Close();

        // The same when the chain is broken and the mark has to be searched for.
        PutU32(file, 1088 + 4, 7);
        WriteBytes(dir.file("w.vzt"), file);
        f.Open(dir.wfile(L"w.vzt"), VBaseDataFile::ReadOnly);
        EXPECT_EQ(ListOf(f), (std::vector<Listed>{{1088, 1}, {headerAt, 2}}));
    }
}

// Random inserts, loads and deletes against a model of the block list, with
// reopening (and so a full scan) on the way.
TEST(DataFile, RandomOperationsMatchAModel)
{
    TempDir dir;
    // The fixed seed makes every run perform the same operations.
    std::mt19937 rng(20240611);
    struct Block {
        uint32_t type;
        std::string payload;
    };
    std::vector<Block> model;
    VBaseDataFile f;
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::Create);

    // While the file is open deleted blocks keep their room; once it has
    // been closed the blocks stand one behind the other.
    bool reopened = true;
    // When the layout is tight, offsets run from 1088 with no gaps and the file ends exactly after
    // the last block; otherwise only lower bounds hold.
    auto check = [&] {
        ASSERT_EQ(f.GetBlockCount(), model.size());
        uint64_t offset = 1088;
        for (size_t i = 0; i < model.size(); ++i) {
            if (reopened) {
                ASSERT_EQ(f.GetBlockEntry(i).offset, offset) << i;
            } else {
                ASSERT_GE(f.GetBlockEntry(i).offset, offset) << i;
            }
            ASSERT_EQ(f.GetBlockEntry(i).GetTypeCode(), model[i].type) << i;
            offset = f.GetBlockEntry(i).offset + 128 + model[i].payload.size();
        }
        if (reopened) {
            ASSERT_EQ(f.GetFileSize(), offset);
        } else {
            ASSERT_GE(f.GetFileSize(), offset);
        }
    };

    for (int step = 0; step < 400; ++step) {
        unsigned op = rng() % 10;
        if (op < 5 || model.empty()) {
            Block b{static_cast<uint32_t>(rng() % 6), {}};
            // One payload in four is up to 200000 bytes long; the others are up to 300.
            size_t size = rng() % 4 == 0 ? 1 + rng() % 200000 : 1 + rng() % 300;
            b.payload = rng() % 5 == 0 ? PayloadWithMark(rng() % 6, rng() % 50) : RandomBytes(rng, size);
            // The index runs from 0 to size + 1; both size and size + 1 append, and the model is
            // clamped to its end in the same way.
            uint64_t index = rng() % (model.size() + 2);  // sometimes past the end
            std::string h = RawHeader(b.type, static_cast<uint32_t>(b.payload.size()));
            f.InsertBlock(h.data(), b.payload.data(), index);
            reopened = reopened || index < model.size();  // inside: the file is written anew
            model.insert(model.begin() + std::min<uint64_t>(index, model.size()), b);
        } else if (op < 7) {
            uint64_t index = rng() % model.size();
            f.DeleteBlock(index);
            // Deleting the last block truncates the file, which keeps a tight layout tight;
            // deleting any other block leaves a gap.
            reopened = reopened && index + 1 == model.size();
            model.erase(model.begin() + index);
        } else if (op < 9) {
            uint64_t index = rng() % model.size();
            ASSERT_TRUE(LoadPayload(f, index) == model[index].payload) << step;
            // A pointer into a loaded block may be re-inserted: it is copied
            // before the views go.
            if (rng() % 4 == 0) {
                // The header and data pointers passed back in point into the file's own loaded
                // block.
                const VDataFileBlockEntry* e = f.LoadBlock(index);
                f.InsertBlock(e->header, e->data, 0);
                Block copy = model[index];
                model.insert(model.begin(), copy);
            }
        } else {
            f.Close();
            f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadWrite);
            reopened = true;
        }
        check();
        // A failed ASSERT inside check only returns from the lambda, so the test is stopped here.
        if (HasFatalFailure())
            return;
    }
    f.Close();
    f.Open(dir.wfile(L"r.vzt"), VBaseDataFile::ReadOnly);
    reopened = true;
    check();
    for (size_t i = 0; i < model.size(); ++i)
        ASSERT_TRUE(LoadPayload(f, i) == model[i].payload) << i;
}

TEST(DataFile, ScanReportsInconsistentSizes)
{
    const std::string p1 = "payload one", p2 = "payload two two";
    const std::string good = FileHeader() + RawBlock(1, p1) + RawBlock(2, p2);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::wstring> log;
    };
    std::vector<Case> cases;
    {
        std::string s = good;
        // The actual size, 11, is the distance to the next header: 1227 - 1088 - 128.
        PutU32(s, 1088 + 4, 8);
        cases.push_back({"understated", s,
                         {L"Некорректные данные заголовка блока данных для типа данных 1",
                          L"Фактический размер блока данных 11 не соответствует указанному в заголовке блока 8"}});
    }
    {
        std::string s = good;
        PutU32(s, 1088 + 4, 30);
        cases.push_back({"overstated", s,
                         {L"Некорректные данные заголовка блока данных для типа данных 1",
                          L"Фактический размер блока данных 11 меньше указанного в заголовке блока 30"}});
    }
    {
        std::string s = good;
        // 3 * 4 = 12 does not equal the 11 payload bytes.
        PutU32(s, 1088 + 16, 3);  // 3 records of 4 bytes in 11 bytes
        PutU32(s, 1088 + 20, 4);
        cases.push_back({"records", s,
                         {L"Некорректные данные заголовка блока данных для типа данных 1",
                          L"Размер данных 11 != размер записи 4 * число записей 3"}});
    }
    cases.push_back({"consistent", good, {}});
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.file("s.vzt"), c.bytes);
        VBaseDataFile f;
        // Collects the log messages written during Open at level VLOG_INFO.
        testing_support::LogCapture logged(VLOG_INFO);
        f.Open(dir.wfile(L"s.vzt"), VBaseDataFile::ReadOnly);
        EXPECT_EQ(logged.Texts(), c.log);
        // Size mismatches are only logged; both blocks are still listed.
        EXPECT_EQ(f.GetBlockCount(), 2u);
    }
}

// A file size limit stands in for a full disk: neither an insertion inside
// the file nor one at its end changes a byte, and the file stays usable.
TEST(DataFile, FullDiskRefusesInsertionsCleanly)
{
    TempDir dir;
    VBaseDataFile f;
    f.Open(dir.wfile(L"full.vzt"), VBaseDataFile::Create);
    const std::string a(3000, 'a'), b(5000, 'b');
    f.AppendBlock(RawHeader(1, a.size()).data(), a.data());
    f.AppendBlock(RawHeader(2, b.size()).data(), b.data());
    const auto before = ListOf(f);
    const uint64_t size = f.GetFileSize();

    const std::string big(20000, 'x');
    std::wstring inside, atEnd;
    {
        // The limit lies 10000 bytes above the current size, and a 128-byte header plus a
        // 20000-byte payload cannot fit under it. The limit is lifted when the enclosing block
        // ends, before the later insert.
        FileSizeLimit limit(size + 10000);
        ASSERT_TRUE(limit.IsSet());
        inside = ThrownDescription([&] { f.InsertBlock(RawHeader(3, big.size()).data(), big.data(), 1); });
        atEnd = ThrownDescription([&] { f.AppendBlock(RawHeader(3, big.size()).data(), big.data()); });
    }

    EXPECT_EQ(inside, L"Не удалось добавить блок данных");
    EXPECT_EQ(atEnd, L"Не удалось добавить блок данных");
    EXPECT_EQ(f.GetFileSize(), size);
    EXPECT_EQ(ListOf(f), before);
    EXPECT_EQ(LoadPayload(f, 0), a);
    EXPECT_EQ(LoadPayload(f, 1), b);
    // After both refusals the file still accepts an insert, and Close writes a, late and b in that
    // order.
    f.InsertBlock(RawHeader(3, 4).data(), "late", 1);
    f.Close();
    EXPECT_EQ(ReadBytes(dir.file("full.vzt")), FileHeader() + RawBlock(1, a) + RawBlock(3, "late") + RawBlock(2, b));
}

}  // namespace datafile_test
