#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <cstdint>
#include <vector>
#include <string>

#include "baselib/log.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "baselib/testing/times.h"

namespace log_test {

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

const std::string kBom = "\xEF\xBB\xBF";

VTime At(int ms) { return testing_support::MakeTime(2024, 3, 5, 7, 8, 9, ms, 2); }

VLogRecord Rec(const std::wstring& text, int level, int ms = 10)
{
    return VLogRecord(text, level, At(ms), false);
}

std::vector<std::wstring> VisibleTexts(const VLog& log)
{
    std::vector<std::wstring> out;
    for (size_t i = 0; i < log.GetCount(); ++i)
        out.push_back(log.GetRecord(i).GetText());
    return out;
}

TEST(LogLine, LayoutTable)
{
    const struct {
        int level;
        bool continuation;
        std::wstring text;
        std::string line;
    } cases[] = {
        {3, false, L"Start", "2024-03-05 07:08:09.010 [  3| info]  Start\n"},
        {3, true, L"Mode", "2024-03-05 07:08:09.010 [  3| info>  Mode\n"},
        {1, false, L"Сбой", "2024-03-05 07:08:09.010 [  1|error]  \xD0\xA1\xD0\xB1\xD0\xBE\xD0\xB9\n"},
        {2, false, L"w", "2024-03-05 07:08:09.010 [  2| warn]  w\n"},
        {4, false, L"d", "2024-03-05 07:08:09.010 [  4|debug]  d\n"},
        {7, false, L"x", "2024-03-05 07:08:09.010 [  7|     ]  x\n"},
        {12, true, L"y", "2024-03-05 07:08:09.010 [ 12|     >  y\n"},
        {1234, false, L"", "2024-03-05 07:08:09.010 [1234|     ]  \n"},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        WriteLogLine(os, VLogRecord(c.text, c.level, At(10), c.continuation));
        EXPECT_EQ(os.str(), c.line);
    }
    EXPECT_EQ(GetLevelName(0), L"");
    EXPECT_EQ(GetLevelName(5), L"");
}

TEST(LogFile, ExactBytesOfRecordsAndLines)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"mv.log");
    VLog log;
    log.Open(path, 3);
    EXPECT_EQ(ReadBytes(dir.file("mv.log")), kBom);

    log.Write(Rec(L"Start\nMode", 3));
    log.Write(Rec(L"A\n\nB", 2, 11));
    log.Write(Rec(L"\nlead", 1, 12));   // a leading line feed leaves no empty line
    log.Write(Rec(L"", 3));
    log.Write(Rec(L"\n\n\n", 3));       // line feeds only: no trace
    log.Write(Rec(L"cr\r", 4, 13));     // carriage returns stay in the text
    log.Write(VLogRecord(L"cont", 3, At(14), true));  // the caller's flag is not used

    EXPECT_EQ(ReadBytes(dir.file("mv.log")),
              kBom +
                  "2024-03-05 07:08:09.010 [  3| info]  Start\r\n"
                  "2024-03-05 07:08:09.010 [  3| info>  Mode\r\n"
                  "2024-03-05 07:08:09.011 [  2| warn]  A\r\n"
                  "2024-03-05 07:08:09.011 [  2| warn>  B\r\n"
                  "2024-03-05 07:08:09.012 [  1|error]  lead\r\n"
                  "2024-03-05 07:08:09.013 [  4|debug]  cr\r\r\n"
                  "2024-03-05 07:08:09.014 [  3| info]  cont\r\n");

    // The level 4 line is in the file but not in view at threshold 3.
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"Start", L"Mode", L"A", L"B", L"lead", L"cont"}));
    const VLogRecord mode = log.GetRecord(1);
    EXPECT_TRUE(mode.IsContinuation());
    EXPECT_EQ(mode.GetLevel(), 3);
    EXPECT_EQ(mode.GetTime(), At(10));
    EXPECT_FALSE(log.GetRecord(5).IsContinuation());
}

TEST(LogFile, OpenKeepsAnExistingFile)
{
    TempDir dir;
    WriteBytes(dir.file("old.log"), "earlier\r\n");
    VLog log;
    log.Open(dir.wfile(L"old.log"), 4);
    EXPECT_EQ(ReadBytes(dir.file("old.log")), "earlier\r\n");
    log.Write(Rec(L"next", 4));
    EXPECT_EQ(ReadBytes(dir.file("old.log")), "earlier\r\n2024-03-05 07:08:09.010 [  4|debug]  next\r\n");
    EXPECT_EQ(log.GetLevel(), 4);
}

TEST(LogFile, RecordsBeforeOpenReachTheFile)
{
    TempDir dir;
    VLog log;
    EXPECT_EQ(log.GetLevel(), 3);
    log.Write(Rec(L"early\nsecond", 3));
    log.Write(Rec(L"hidden", 4, 11));
    EXPECT_EQ(log.GetCount(), 2u);

    log.Open(dir.wfile(L"run.log"), 4);
    log.Write(Rec(L"after", 4, 12));
    EXPECT_EQ(ReadBytes(dir.file("run.log")),
              kBom +
                  "2024-03-05 07:08:09.010 [  3| info]  early\r\n"
                  "2024-03-05 07:08:09.010 [  3| info>  second\r\n"
                  "2024-03-05 07:08:09.011 [  4|debug]  hidden\r\n"
                  "2024-03-05 07:08:09.012 [  4|debug]  after\r\n");
    // The selection made before Open stays until the threshold is set again.
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"early", L"second", L"after"}));
    log.SetLevel(4);
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"early", L"second", L"hidden", L"after"}));
}

TEST(LogFile, ThresholdSelectsTheVisibleRecords)
{
    TempDir dir;
    VLog log;
    log.Open(dir.wfile(L"t.log"), 3);
    log.Write(Rec(L"one", 3));
    log.Write(Rec(L"detail", 4));
    log.Write(Rec(L"two", 1));
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"one", L"two"}));
    log.SetLevel(4);
    EXPECT_EQ(log.GetLevel(), 4);
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"one", L"detail", L"two"}));
    log.SetLevel(3);
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"one", L"two"}));
    log.SetLevel(1);
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"two"}));

    const VLogRecord bad = log.GetRecord(log.GetCount());
    EXPECT_EQ(bad.GetText(), L"Log request error");
    EXPECT_EQ(bad.GetLevel(), 1);
    EXPECT_FALSE(bad.IsContinuation());
    EXPECT_EQ(log.GetRecord(1000000).GetText(), L"Log request error");
}

TEST(LogFile, HistoryIsBoundedButTheFileKeepsEverything)
{
    TempDir dir;
    VLog log(4);
    EXPECT_EQ(log.GetWrittenCount(), 0u);
    log.Write(Rec(L"before the file", 3));
    EXPECT_EQ(log.GetWrittenCount(), 1u);
    log.Open(dir.wfile(L"b.log"), 3);
    for (int i = 0; i < 10; ++i)
        log.Write(Rec(std::to_wstring(i), i % 2 ? 4 : 3));
    // Every line counts, those dropped from the history and those below the
    // threshold too, so the count goes on where the visible count stands still.
    EXPECT_EQ(log.GetWrittenCount(), 11u);
    // Lines 6..9 are held; of them 6 and 8 are at level 3.
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"6", L"8"}));
    log.SetLevel(4);
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"6", L"7", L"8", L"9"}));
    log.Write(Rec(L"a\nb", 3));
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"8", L"9", L"a", L"b"}));
    // A smaller limit drops the oldest at once and holds from then on.
    log.SetHistoryLimit(2);
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"a", L"b"}));
    log.Write(Rec(L"c", 4));
    EXPECT_EQ(VisibleTexts(log), (std::vector<std::wstring>{L"b", L"c"}));
    EXPECT_EQ(log.GetWrittenCount(), 14u);

    const std::string bytes = ReadBytes(dir.file("b.log"));
    size_t lines = 0;
    for (char c : bytes)
        lines += c == '\n';
    EXPECT_EQ(lines, 14u);
}

// Long lines fill the history's bytes long before its count: a limit of
// exactly three lines' bytes holds three, one byte less holds two, and a
// line bigger than the limit stays alone.
TEST(LogFile, HistoryIsBoundedInBytes)
{
    // 999 characters and a digit: every line of the same size.
    const std::wstring text(999, L'x');
    const size_t line = VLogHistory::LineBytes(Rec(text + L"0", 3));
    const struct {
        size_t byteLimit;
        std::uint64_t held;
    } cases[] = {{3 * line, 3}, {3 * line - 1, 2}, {line, 1}, {line - 1, 1}, {0, 1}};
    for (const auto& c : cases) {
        VLogHistory history(100, c.byteLimit);
        for (int i = 0; i < 5; ++i)
            history.Add(Rec(text + std::to_wstring(i), 3), 3);
        EXPECT_EQ(history.End() - history.First(), c.held) << c.byteLimit;
        EXPECT_EQ(history.VisibleCount(), c.held) << c.byteLimit;
        EXPECT_EQ(history.GetBytes(), c.held * line) << c.byteLimit;
        EXPECT_EQ(history.Visible(history.VisibleCount() - 1).GetText(), text + L"4");
    }

    // The log: a flood of long records keeps its memory within the bytes
    // while the file gets them all.
    TempDir dir;
    VLog log(kLogHistoryLimit, 256 * 1024);
    log.Open(dir.wfile(L"f.log"), 3);
    for (int i = 0; i < 2000; ++i)
        log.Write(Rec(text + std::to_wstring(i % 10), i % 2 ? 4 : 3));
    // As many lines as fit, every other one at the threshold.
    EXPECT_EQ(log.GetCount(), 256u * 1024u / line / 2);
    EXPECT_EQ(log.GetRecord(log.GetCount() - 1).GetText(), text + L"8");
    EXPECT_GT(ReadBytes(dir.file("f.log")).size(), 2000u * 1000u);
}

// Records are numbered in the order written, whatever the history drops: a
// reader that took a number sees what came after it, also once the history
// is full and the count of visible records no longer moves.
TEST(LogFile, RecordsFromANumberOnceTheHistoryIsFull)
{
    VLog log(4);
    log.SetLevel(3);
    for (int i = 0; i < 6; ++i)
        log.Write(Rec(std::to_wstring(i), 3));
    EXPECT_EQ(log.GetCount(), 4u);
    const std::uint64_t from = log.GetWrittenCount();
    EXPECT_EQ(from, 6u);
    log.Write(Rec(L"a", 3));
    log.Write(Rec(L"hidden", 4));
    log.Write(Rec(L"b", 3));
    const auto texts = [](const std::vector<VLogRecord>& records) {
        std::vector<std::wstring> out;
        for (const VLogRecord& r : records)
            out.push_back(r.GetText());
        return out;
    };
    EXPECT_EQ(texts(log.GetRecordsFrom(from)), (std::vector<std::wstring>{L"a", L"b"}));
    // Of what is older only what the history still holds.
    EXPECT_EQ(texts(log.GetRecordsFrom(0)), (std::vector<std::wstring>{L"5", L"a", L"b"}));
    EXPECT_TRUE(log.GetRecordsFrom(log.GetWrittenCount()).empty());
}

// A capture begun once the program log's history is full still sees the
// records written while it lives (by their indices it saw none).
TEST(LogCapture, SeesItsRecordsOnceTheHistoryIsFull)
{
    VLog& log = VLog::Instance();
    log.SetHistoryLimit(3);
    for (int i = 0; i < 5; ++i)
        log.Write(VLogRecord(L"before", VLOG_ERROR));
    {
        testing_support::LogCapture capture;
        log.Write(VLogRecord(L"one", VLOG_ERROR));
        log.Write(VLogRecord(L"two", VLOG_DEBUG));
        EXPECT_EQ(capture.Texts(), (std::vector<std::wstring>{L"one", L"two"}));
        capture.Restart();
        log.Write(VLogRecord(L"three", VLOG_ERROR));
        EXPECT_EQ(capture.Texts(), std::vector<std::wstring>{L"three"});
        EXPECT_EQ(capture.Count(VLOG_ERROR, L"three"), 1u);
    }
    log.SetHistoryLimit(kLogHistoryLimit);
}

TEST(LogFile, PathsThatCannotBeWritten)
{
    TempDir dir;
    {
        VLog log;
        log.Open(dir.wfile(L"no/such/folder.log"), 3);  // nothing to create, nothing thrown
        log.Write(Rec(L"kept in memory", 3));
        EXPECT_EQ(log.GetCount(), 1u);
    }
    {
        VLog log;
        log.Open(dir.wfile(std::wstring(L"x") + wchar_t(0xDC00) + L".log"), 3);
        log.Write(Rec(L"x", 3));
        EXPECT_EQ(log.GetCount(), 1u);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
    {
        VLog log;
        EXPECT_THROW(log.Open(dir.wfile(std::wstring(300, L'a')), 3), std::filesystem::filesystem_error);
    }
}

TEST(LogStream, WritesOneRecordToTheProgramLog)
{
    VLog& log = VLog::Instance();
    ASSERT_EQ(log.GetLevel(), 3);
    const size_t before = log.GetCount();
    {
        VLogStream(3) << L"pi=" << 3.14159 << " narrow " << std::string("текст") << ' ' << std::hex << 255 << L' '
                      << 16;
    }
    ASSERT_EQ(log.GetCount(), before + 1);
    EXPECT_EQ(log.GetRecord(before).GetText(), L"pi=3.14 narrow текст ff 10");
    EXPECT_EQ(log.GetRecord(before).GetLevel(), 3);

    {
        VLogStream s(2);
        s << L"first";
        s.Flush();
        s << L"second";
    }
    ASSERT_EQ(log.GetCount(), before + 3);
    EXPECT_EQ(log.GetRecord(before + 1).GetText(), L"first");
    EXPECT_EQ(log.GetRecord(before + 2).GetText(), L"second");
    EXPECT_EQ(log.GetRecord(before + 2).GetLevel(), 2);

    { VLogStream s(1); }  // nothing inserted: nothing written
    { VLogStream(4) << L"not in view"; }
    EXPECT_EQ(log.GetCount(), before + 3);
}

TEST(LogBuffer, OwnFileWithoutMark)
{
    TempDir dir;
    const std::wstring path = dir.wfile(L"export.log");
    VLogBuffer buf(path);
    EXPECT_TRUE(std::filesystem::exists(dir.file("export.log")));
    EXPECT_EQ(ReadBytes(dir.file("export.log")), "");
    EXPECT_EQ(buf.GetLevel(), 4);

    buf.Write(Rec(L"x\ny", 3));
    buf.SetLevel(1);
    buf.AddText(L"");
    buf.AddText(L"failed");
    const std::string bytes = ReadBytes(dir.file("export.log"));
    EXPECT_EQ(bytes.substr(0, 80),
              "2024-03-05 07:08:09.010 [  3| info]  x\r\n"
              "2024-03-05 07:08:09.010 [  3| info>  y\r\n");
    EXPECT_NE(bytes.find("[  1|error]  failed\r\n"), std::string::npos);
    EXPECT_EQ(bytes.size(), 80u + 45);

    // An existing file is appended to, never emptied.
    VLogBuffer again(path);
    EXPECT_EQ(ReadBytes(dir.file("export.log")), bytes);
}

}  // namespace

}  // namespace log_test
