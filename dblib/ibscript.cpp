/*
 * Splits SQL script text into statements and runs them one by one through the connection's
 * immediate execution. SplitSqlScript scans the text once: it copies quoted texts unchanged, drops
 * comments, folds CR LF and ends a piece at each occurrence of the current terminator. A finished
 * piece is either a SET TERM, which changes the terminator for what follows, or a statement.
 * ExecuteScriptFile reads a UTF-8 file into wide text for ExecuteScript, which splits the whole
 * script before running any statement, so a bad SET TERM throws before anything runs.
 */
#include <cwctype>
#include <fstream>
#include <iterator>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "dblib/ibdatabase.h"
#include "dblib/dblog.h"
#include "dblib/dbtext.h"
#include "dblib/ibscript.h"

namespace {

bool IsBlank(const std::wstring& text)
{
    for (wchar_t c : text)
        if (!std::iswspace(static_cast<wint_t>(c)))
            return false;
    return true;
}

std::wstring Trim(const std::wstring& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::iswspace(static_cast<wint_t>(text[begin])))
        ++begin;
    while (end > begin && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// "SET TERM <terminator>" at the start of a piece: true with the new
// terminator (possibly empty). Matched by hand: a regular expression over a
// piece of unbounded length recurses once per character and can exhaust the
// stack.
bool ParseSetTerm(const std::wstring& piece, std::wstring& terminator)
{
    const size_t n = piece.size();
    auto blank = [&](size_t k) { return k < n && std::iswspace(static_cast<wint_t>(piece[k])); };
    // Compares the piece from k with an upper-case ASCII word, ignoring case; any character above
    // 0x7F fails, so only ASCII letters can match.
    auto word = [&](size_t k, const wchar_t* upper) {
        for (; *upper; ++upper, ++k)
            if (k >= n || std::towupper(static_cast<wint_t>(piece[k])) != static_cast<wint_t>(*upper) ||
                piece[k] > 0x7F)
                return false;
        return true;
    };
    size_t i = 0;
    while (blank(i))
        ++i;
    if (!word(i, L"SET"))
        return false;
    i += 3;
    // A blank must follow SET and TERM: "SETTERM", or "SET TERM" with nothing after it, is not a
    // SET TERM and is kept as an ordinary statement.
    if (!blank(i))
        return false;
    while (blank(i))
        ++i;
    if (!word(i, L"TERM"))
        return false;
    i += 4;
    if (!blank(i))
        return false;
    // The rest of the piece, trimmed, is the terminator, so it may be several characters long.
    // With ";" current, "SET TERM ;" leaves it empty here, because the ";" itself ended the piece.
    terminator = Trim(piece.substr(i));
    return true;
}

bool StartsWithAt(const std::wstring& text, size_t pos, const std::wstring& what)
{
    // An empty pattern never matches; if it matched, the scan would match at the same position
    // again and never move on.
    return !what.empty() && text.compare(pos, what.size(), what) == 0;
}

}  // namespace

std::vector<std::wstring> SplitSqlScript(const std::wstring& script)
{
    std::vector<std::wstring> statements;
    std::wstring terminator = L";";
    std::wstring piece;

    // Runs at each terminator and once at the end. A piece ended by a terminator is kept even when
    // blank, so ";;" gives an empty statement. A blank tail after the last terminator is dropped.
    auto finishPiece = [&](bool atTerminator) {
        std::wstring newTerminator;
        if (ParseSetTerm(piece, newTerminator)) {
            if (newTerminator.empty())
                V_THROW(L"Не указан разделитель в команде SET TERM.", Trim(piece));
            terminator = newTerminator;
        } else if (atTerminator || !IsBlank(piece)) {
            statements.push_back(piece);
        }
        piece.clear();
    };

    const size_t n = script.size();
    size_t i = 0;
    // Example: in "SET TERM ^ ;\nSELECT 1 FROM T^\nSET TERM ; ^" the first ";" switches the
    // terminator to "^". The first "^" keeps "\nSELECT 1 FROM T" untrimmed, and the second "^"
    // switches back to ";". The empty tail is dropped, leaving one statement.
    while (i < n) {
        const wchar_t c = script[i];
        if (c == L'\r') {
            // Line ends are read as in text mode: CR LF is one line feed.
            if (i + 1 < n && script[i + 1] == L'\n') {
                ++i;
                continue;
            }
            piece.push_back(L'\n');
            ++i;
        } else if (c == L'-' && i + 1 < n && script[i + 1] == L'-') {
            // A line comment ends before its line end, which stays.
            while (i < n && script[i] != L'\n' && script[i] != L'\r')
                ++i;
        } else if (c == L'/' && i + 1 < n && script[i + 1] == L'*') {
            // An unclosed block comment runs to the end of the script. A closed one leaves one
            // space, so the words on either side stay apart.
            const size_t close = script.find(L"*/", i + 2);
            i = close == std::wstring::npos ? n : close + 2;
            piece.push_back(L' ');
        } else if (c == L'\'' || c == L'"') {
            // A quoted text or name is copied as it is ('' inside a text is a
            // quote that closes and reopens it).
            const size_t close = script.find(c, i + 1);
            // An unclosed quote copies the rest of the script. Inside quotes, terminators and
            // comment marks have no effect, and only a CR before an LF is dropped.
            const size_t end = close == std::wstring::npos ? n : close + 1;
            for (size_t k = i; k < end; ++k)
                if (script[k] != L'\r' || k + 1 >= end || script[k + 1] != L'\n')
                    piece.push_back(script[k]);
            i = end;
        } else if (StartsWithAt(script, i, terminator)) {
            i += terminator.size();
            finishPiece(true);
        } else {
            piece.push_back(c);
            ++i;
        }
    }
    // A last statement without a terminator is still a statement.
    finishPiece(false);
    return statements;
}

void VIBDatabase::ExecuteScript(VIBTransaction& transaction, const std::wstring& script, bool stopOnError)
{
    for (const std::wstring& statement : SplitSqlScript(script)) {
        try {
            ExecuteImmediateText(transaction, dblib_detail::ToConnectionText(statement));
        } catch (const VSimpleException&) {
            // Only VSimpleException is handled here. With stopOnError false, the error text is
            // logged at level 1 and the next statement runs in the same transaction; any other
            // exception leaves the loop.
            if (stopOnError)
                throw;
            dblib_detail::Log(1, GetErrorTextW());
        }
    }
}

void VIBDatabase::ExecuteScriptFile(VIBTransaction& transaction, const char* path, bool stopOnError)
{
    if (!path)
        throw MakeNullPointerError(__FILE__, __LINE__);
    // Read as raw bytes so that no line-end conversion happens before the UTF-8 check; the
    // splitter folds CR LF itself.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw MakeRuntimeError(CWStringToString(L"Не удалось открыть файл (") + path + ")", __FILE__, __LINE__);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!IsUtf8Text(bytes))
        throw MakeRuntimeError(CWStringToString(L"Требуется файл SQL в UTF-8 (") + path + ")", __FILE__, __LINE__);
    // The byte-order mark is removed so that it does not become part of the first statement.
    RemoveUtf8Bom(bytes);
    ExecuteScript(transaction, TextToWString(bytes), stopOnError);
}
