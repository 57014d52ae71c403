/*
 * Tests the text and string helpers: line-end conversion between LF and CRLF, a UTF-8 buffer fed
 * like a wide stream and then saved or appended to files, a synced replacing write that reports an
 * errno when it fails, reading UTF-8 files, and parsing, trimming and word search on wide strings.
 * File tests work inside a TempDir and check exact bytes with ReadBytes and WriteBytes. A
 * FileSizeLimit scope stands in for a full disk. Each test builds its own objects, so no state
 * passes between them.
 */
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <optional>
#include <sstream>
#include <vector>

#include "baselib/strlib.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/tempdir.h"

namespace strlib_test {

namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(TextMode, LineEndsBothWays)
{
    // ToTextMode turns only LF into CRLF and leaves a lone CR as it is, while FromTextMode folds
    // only CRLF pairs back, so a round trip on line-feed text gives back the original.
    EXPECT_EQ(ToTextMode("a\nb\n\n"), "a\r\nb\r\n\r\n");
    EXPECT_EQ(ToTextMode("a\rb"), "a\rb");
    EXPECT_EQ(FromTextMode("a\r\nb\nc\rd\r"), "a\nb\nc\rd\r");
    EXPECT_EQ(FromTextMode(ToTextMode("x\n\ny")), "x\n\ny");
}

TEST(Utf8TextBuffer, SavedBytesWithBomAndCrLf)
{
    TempDir dir;
    // The buffer keeps LF line ends in memory; SaveWithBom writes a byte order mark first and CRLF
    // line ends, as the byte checks below show.
    VUtf8TextBuffer b(true);
    b << L"а";
    b.WriteNewLines(1);
    EXPECT_EQ(b.GetBuffer(), "\xD0\xB0\n");

    const std::wstring path = dir.wfile(L"out.html");
    ASSERT_TRUE(b.SaveWithBom(path));
    EXPECT_EQ(ReadBytes(dir.file("out.html")), "\xEF\xBB\xBF\xD0\xB0\r\n");
    // Saving again without Clear writes the same bytes, not twice as many.
    ASSERT_TRUE(b.SaveWithBom(path));
    EXPECT_EQ(ReadBytes(dir.file("out.html")), "\xEF\xBB\xBF\xD0\xB0\r\n");

    // Appending creates a missing file without a mark, and appends after it.
    const std::wstring log = dir.wfile(L"add.txt");
    ASSERT_TRUE(b.AppendToFile(log));
    ASSERT_TRUE(b.AppendToFile(log));
    EXPECT_EQ(ReadBytes(dir.file("add.txt")), "\xD0\xB0\r\n\xD0\xB0\r\n");

    // WriteTo writes the in-memory form, with LF line ends and no mark.
    std::ostringstream os;
    b.WriteTo(os);
    EXPECT_EQ(os.str(), "\xD0\xB0\n");
    b.Clear();
    EXPECT_EQ(b.GetBuffer(), "");

    // Only the temporary name was used on the way: nothing is left beside the file.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++files;
    // The two entries are out.html and add.txt; a leftover temporary file would raise the count.
    EXPECT_EQ(files, 2u);
}

TEST(Utf8TextBuffer, FormattingLikeAWideStream)
{
    VUtf8TextBuffer b(false);
    // The manipulators act as on a wide stream: fixed and precision stay in force for later floats
    // (2.5 gives 2.50, 1.5f gives 1.50), setw pads only the next item (7 is padded, 8 is not), and
    // setfill persists, so 5u becomes 005. Wide text is stored as UTF-8.
    b << std::fixed << std::setprecision(2) << 3.14159 << L' ' << 2.5 << L'|' << std::setw(4) << 7 << L'|' << 8
      << L'|' << std::setfill(L'0') << std::setw(3) << 5u << L'|' << 12345678901ULL << L'|' << -3L << L'|'
      << 1.5f << L'|' << L"Путь" << L'|' << std::wstring(L"ж");
    EXPECT_EQ(b.GetBuffer(), "3.14 2.50|   7|8|005|12345678901|-3|1.50|\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C|\xD0\xB6");
}

TEST(Utf8TextBuffer, FailuresAreReportedAndKeepTheOldFile)
{
    TempDir dir;
    VUtf8TextBuffer b;
    b << L"x";
    // Saving into a folder that does not exist returns false rather than creating the folder.
    EXPECT_FALSE(b.SaveWithBom(dir.wfile(L"missing/out.txt")));
    EXPECT_FALSE(b.AppendToFile(dir.wfile(L"missing/out.txt")));

    // A character the process code page cannot express names no file.
    const std::wstring bad = dir.wfile(std::wstring(L"a") + wchar_t(0xD800) + L"b.txt");
    EXPECT_FALSE(b.SaveWithBom(bad));
    EXPECT_FALSE(b.AppendToFile(bad));
    // Reading that name back gives empty text, and no file with a question mark in place of the
    // character was created.
    EXPECT_EQ(ReadTextFileUtf8(bad), L"");
    EXPECT_FALSE(std::filesystem::exists(dir.file("a?b.txt")));

    // A folder in the way of the file: the save fails and the folder stays.
    std::filesystem::create_directory(dir.file("taken"));
    EXPECT_FALSE(b.SaveWithBom(dir.wfile(L"taken")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
}

TEST(TextFiles, SyncedReplacingWriteNamesTheFailureAndKeepsTheOldFile)
{
    TempDir dir;
    WriteBytes(dir.file("old.txt"), "old");
    std::filesystem::create_directory(dir.file("taken"));
    const struct {
        const char* name;
        std::wstring path;
        uint64_t sizeLimit;  // 0: none
        int error;
    } cases[] = {
        {"missing folder", dir.wfile(L"missing/out.txt"), 0, ENOENT},
        {"unnamable", dir.wfile(std::wstring(L"a") + wchar_t(0xD800) + L"b.txt"), 0, EILSEQ},
        {"disk full", dir.wfile(L"old.txt"), 2, EFBIG},
        {"folder in the way", dir.wfile(L"taken"), 0, EISDIR},
    };
    for (const auto& c : cases) {
        int error = 0;
        {
            // The limit lives only inside this inner scope, so it is lifted before the next case
            // and before the final reads.
            std::optional<testing_support::FileSizeLimit> limit;
            if (c.sizeLimit != 0)
                limit.emplace(c.sizeLimit);
            // On failure, error receives the errno for the cause, which is checked once the scope
            // has ended.
            EXPECT_FALSE(WriteFileReplacingSynced(c.path, "new bytes", error)) << c.name;
        }
        EXPECT_EQ(error, c.error) << c.name;
    }
    // After every failure old.txt still holds its old bytes and the folder holds only the two
    // starting entries, so no temporary file survives a failed write.
    EXPECT_EQ(ReadBytes(dir.file("old.txt")), "old");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("taken")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.txt", "taken"}));

    int error = -1;
    EXPECT_TRUE(WriteFileReplacingSynced(dir.wfile(L"old.txt"), "new bytes", error));
    EXPECT_EQ(ReadBytes(dir.file("old.txt")), "new bytes");
}

TEST(TextFiles, ReadTextFileUtf8)
{
    TempDir dir;
    // Reading removes CR only inside CRLF pairs, keeps the leading mark as U+FEFF, and stops at
    // the first NUL byte; a missing file reads as empty text.
    WriteBytes(dir.file("a.txt"), "\xEF\xBB\xBF\xD0\xB0\r\nb\nc\rd\0e");
    EXPECT_EQ(ReadTextFileUtf8(dir.wfile(L"a.txt")), std::wstring(L"\xFEFF\x0430\nb\nc\rd"));
    WriteBytes(dir.file("b.txt"), std::string("x\0y", 3));
    EXPECT_EQ(ReadTextFileUtf8(dir.wfile(L"b.txt")), L"x");
    EXPECT_EQ(ReadTextFileUtf8(dir.wfile(L"none.txt")), L"");
}

TEST(StringUtilities, WideToNarrowStream)
{
    std::ostringstream os;
    // Width and fill set on the narrow stream apply only to the first wide write: "ab" is padded
    // to five with dots, and the later write is not.
    os << std::setw(5) << std::setfill('.');
    WriteWideToStream(os, std::wstring(L"ab"));
    WriteWideToStream(os, L"|я");
    EXPECT_EQ(os.str(), "...ab|\xD1\x8F");
}

TEST(StringUtilities, NumberParsing)
{
    // Comma and point are both accepted as the decimal separator; surrounding spaces, a second
    // separator, an empty string or letters throw boost::bad_lexical_cast.
    EXPECT_DOUBLE_EQ(WStringToDouble(L"3,5"), 3.5);
    EXPECT_DOUBLE_EQ(WStringToDouble(L"3.5"), 3.5);
    EXPECT_DOUBLE_EQ(WStringToDouble(L"-1e3"), -1000);
    EXPECT_TRUE(std::isinf(WStringToDouble(L"inf")));
    for (const wchar_t* bad : {L" 3.5", L"3,5,0", L"1,2,3", L"", L"abc", L"3.5 "})
        EXPECT_THROW(WStringToDouble(bad), boost::bad_lexical_cast) << bad;

    const struct {
        const wchar_t* text;
        int value;
    } ints[] = {{L"", 0}, {L"  -7 items", -7}, {L"12abc", 12}, {L"abc", 0}, {L"+42", 42}, {L"99999999999", 0}};
    for (const auto& c : ints)
        EXPECT_EQ(WStringToInt(c.text), c.value) << c.text;
}

TEST(StringUtilities, TrimWordsAndLatin)
{
    EXPECT_EQ(TrimWString(L" \t a b \r\n"), L"a b");
    EXPECT_EQ(TrimWString(L"   "), L"");
    EXPECT_EQ(TrimWString(L""), L"");

    const struct {
        const wchar_t* text;
        bool found;
    } words[] = {{L"a t+ b", true}, {L"at+ b", false}, {L"t+", true}, {L"x t+y t+", true},
                 {L"t+t+", false},  {L"", false},      {L"\tt+\n", true}};
    for (const auto& c : words)
        EXPECT_EQ(ContainsWord(c.text, L"t+"), c.found) << c.text;
    EXPECT_FALSE(ContainsWord(L"abc", L""));

    // Empty text counts as Latin alphanumeric; a hyphen or a non-Latin letter does not.
    EXPECT_TRUE(IsLatinAlnum(L"Ab12"));
    EXPECT_TRUE(IsLatinAlnum(L""));
    EXPECT_FALSE(IsLatinAlnum(L"A-1"));
    EXPECT_FALSE(IsLatinAlnum(L"Я"));
}

TEST(StringUtilities, ListSeparatorIsOneCharacter)
{
    // The list separator must be exactly one character, either a comma or a semicolon.
    const std::wstring sep = GetListSeparator();
    ASSERT_EQ(sep.size(), 1u);
    EXPECT_TRUE(sep == L"," || sep == L";");
}

}  // namespace

}  // namespace strlib_test
