/*
 * Converts text between "\n" and CR LF line ends, writes files through a temporary file that is
 * renamed into place (with a synced variant), and reads files whole. Every writer and reader first
 * turns the wide path into a native one with ToNativePath and gives up when that path would not
 * round-trip. VUtf8TextBuffer formats values in a wide string stream and moves each piece, as
 * UTF-8, into a byte buffer that it can save or append through WriteTextFile. The rest are small
 * helpers that read a file's text up to a zero byte, parse numbers, trim text and test words and
 * characters.
 */
#include "baselib/strlib.h"

#include <boost/lexical_cast.hpp>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "baselib/encoding.h"
#include "baselib/tempname.h"
#include "platform/locale.h"
#include "platform/mappedfile.h"

namespace {

// Opens in binary mode plus `mode` (trunc or app), so no line ends are changed here; fail() is
// tested after close() so that a failed flush on close also gives false.
bool WriteAll(const std::string& native, std::string_view bytes, std::ios::openmode mode)
{
    std::ofstream out(native, std::ios::binary | mode);
    if (!out.is_open())
        return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

}  // namespace

std::string ToTextMode(std::string_view text)
{
    std::string out;
    // Reserves room for one added CR per 16 bytes, e.g. 160 bytes reserve 170; more line ends only
    // make the string grow.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        // Each LF gets a CR in front of it, e.g. "a\nb" becomes "a\r\nb".
        if (c == '\n')
            out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string FromTextMode(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR, or one at the very end, is kept,
        // e.g. "a\r\nb\r" gives "a\nb\r".
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            continue;
        out.push_back(bytes[i]);
    }
    return out;
}

bool ToNativePath(const std::wstring& path, std::string& native)
{
    native = WStringToString(path);
    // The path is good only if converting back gives the same wide text; a character with no
    // native form would not survive the round trip.
    return StringToWString(native) == path;
}

bool WriteFileReplacing(const std::wstring& path, std::string_view bytes)
{
    std::string native;
    // An empty wide path converts to an empty native one, which is turned down before a temporary
    // name is built from it.
    if (!ToNativePath(path, native) || native.empty())
        return false;
    // The temporary file is in the same folder as the target, so the rename only changes the name.
    const std::string temp = TempNameBeside(native);
    std::error_code ec;
    if (!WriteAll(temp, bytes, std::ios::trunc)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The rename replaces a file already there; if it fails the temporary file is removed and the
    // old file stays as it was.
    std::filesystem::rename(temp, native, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

// The temporary file written and synced before it replaces the file; the
// rename is synced too (platform::ReplaceFile).
bool WriteFileReplacingSynced(const std::wstring& path, std::string_view bytes, int& error)
{
    // Starts at 0, so a success always reports 0.
    error = 0;
    std::string native;
    if (!ToNativePath(path, native) || native.empty()) {
        error = EILSEQ;
        return false;
    }
    const std::string temp = TempNameBeside(native);
    // On failure the call has set `error`, which is returned as it stands.
    const int fd = platform::OpenMappedFile(temp, platform::FileAccess::CreateOwn, error);
    if (fd < 0)
        return false;
    // && skips the sync once the write has failed, so `error` keeps the write's number.
    bool written = platform::WriteFileBytes(fd, 0, bytes.data(), bytes.size(), error) &&
                   platform::SyncFile(fd, error);
    // The first failure is the one to report.
    int closeError = 0;
    // The file is always closed; a close error is reported only when the write and sync had
    // succeeded, so an earlier failure's number is not overwritten.
    if (!platform::CloseMappedFile(fd, closeError) && written) {
        written = false;
        error = closeError;
    }
    // The rename runs only after a full write; on any failure the temporary file is removed with
    // its own error ignored, so `error` still names the step that failed.
    if (!written || !platform::ReplaceFile(temp, native, error)) {
        int ignored = 0;
        platform::RemoveFile(temp, ignored);
        return false;
    }
    return true;
}

bool WriteTextFile(const std::wstring& path, std::string_view text, VTextFileMode mode)
{
    if (mode == VTextFileMode::Replace)
        return WriteFileReplacing(path, ToTextMode(text));
    if (mode == VTextFileMode::ReplaceSynced) {
        int error = 0;
        return WriteFileReplacingSynced(path, ToTextMode(text), error);
    }
    // Append mode: text-mode bytes are added at the end, and the stream creates the file when it
    // is missing.
    std::string native;
    if (!ToNativePath(path, native) || native.empty())
        return false;
    return WriteAll(native, ToTextMode(text), std::ios::app);
}

bool ReadFileBytes(const std::wstring& path, std::string& bytes)
{
    // Cleared first, so every failure leaves `bytes` empty.
    bytes.clear();
    std::string native;
    if (!ToNativePath(path, native))
        return false;
    std::ifstream in(native, std::ios::binary);
    if (!in.is_open())
        return false;
    // One read of the size the file has; a stream that cannot tell its size
    // is read piece by piece.
    in.seekg(0, std::ios::end);
    // tellg gives -1 when the stream cannot report a position; then the one-piece read is skipped
    // and the loop below reads everything.
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in.good()) {
        bytes.resize(static_cast<size_t>(size));
        in.read(bytes.data(), size);
        // Trimmed to the bytes actually read, in case fewer came than the size promised.
        bytes.resize(static_cast<size_t>(in.gcount()));
    }
    // A read that got exactly the measured size does not set eof, so the loop runs again: it picks
    // up bytes added after the size was taken, or reads the whole stream when no size was known.
    if (!in.bad() && !in.eof()) {
        // Clears the failbit a seek on an unsized stream may leave, so the reads below can run.
        in.clear();
        char chunk[65536];
        // read() is false on a short last chunk, but gcount() > 0 still appends it; the loop ends
        // on the first read that returns nothing.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
            bytes.append(chunk, static_cast<size_t>(in.gcount()));
    }
    // Only badbit counts as an error; eof and failbit are how a read at the end of the file stops.
    if (in.bad()) {
        bytes.clear();
        return false;
    }
    return true;
}

bool ReadTextFile(const std::wstring& path, std::string& text)
{
    text.clear();
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    text = FromTextMode(bytes);
    return true;
}

VUtf8TextBuffer::VUtf8TextBuffer(bool useGlobalLocale)
{
    // The classic locale makes the output the same whatever the global locale is.
    if (!useGlobalLocale)
        stream_.imbue(std::locale::classic());
}

VUtf8TextBuffer& VUtf8TextBuffer::operator<<(std::wostream& (*manip)(std::wostream&))
{
    // A manipulator adds no text, but its effect (hex, precision) stays on stream_ for later
    // insertions; the flush keeps stream_ empty between calls.
    stream_ << manip;
    Flush();
    return *this;
}

VUtf8TextBuffer& VUtf8TextBuffer::operator<<(std::ios_base& (*manip)(std::ios_base&))
{
    stream_ << manip;
    Flush();
    return *this;
}

void VUtf8TextBuffer::Flush()
{
    // Only the text is reset, not the stream's flags, so formatting state carries over from one
    // insertion to the next.
    buffer_ += WStringToUtf8(stream_.str());
    stream_.str(std::wstring());
}

void VUtf8TextBuffer::WriteNewLines(int count)
{
    // A count of zero or less writes nothing, and the flush then adds nothing.
    for (int i = 0; i < count; ++i)
        stream_ << L'\n';
    Flush();
}

// Only the bytes are dropped; stream_ is already empty after each insertion and keeps its
// formatting flags.
void VUtf8TextBuffer::Clear() { buffer_.clear(); }

void VUtf8TextBuffer::WriteTo(std::ostream& out) const
{
    out.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
}

bool VUtf8TextBuffer::SaveWithBom(const std::wstring& path) const
{
    // The mark goes through ToTextMode along with the text; it holds no LF, so it reaches the file
    // unchanged as its first three bytes.
    return WriteTextFile(path, "\xEF\xBB\xBF" + buffer_, VTextFileMode::Replace);
}

bool VUtf8TextBuffer::AppendToFile(const std::wstring& path) const
{
    return WriteTextFile(path, buffer_, VTextFileMode::Append);
}

std::ostream& WriteWideToStream(std::ostream& out, const std::wstring& text)
{
    return out << WStringToString(text);
}

std::ostream& WriteWideToStream(std::ostream& out, const wchar_t* text)
{
    // A null pointer is written as an empty string.
    return WriteWideToStream(out, text ? std::wstring(text) : std::wstring());
}

namespace {

// The file's text up to its first zero byte; empty when it cannot be read.
std::string ReadTextUpToZero(const std::wstring& path)
{
    std::string text;
    if (!ReadTextFile(path, text))
        return std::string();
    // Everything from the first zero byte on is dropped, e.g. "ab\0cd" gives "ab".
    const size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

}  // namespace

std::wstring ReadTextFileUtf8(const std::wstring& path) { return Utf8ToWString(ReadTextUpToZero(path)); }

std::wstring ReadTextFileDetected(const std::wstring& path)
{
    const std::string text = ReadTextUpToZero(path);
    // rfind at position 0 tests only for a prefix; a text starting with the three mark bytes is
    // decoded as UTF-8 without them.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        return Utf8ToWString(text.substr(3));
    return TextToWStringLenient(text);
}

std::wstring GetListSeparator() { return std::wstring(1, static_cast<wchar_t>(platform::UserListSeparator())); }

double WStringToDouble(const std::wstring& text)
{
    std::wstring s = text;
    // Only the first comma is replaced, so "3,5" reads as 3.5, while "1,234,5" becomes "1.234,5"
    // and throws.
    const size_t comma = s.find(L',');
    if (comma != std::wstring::npos)
        s[comma] = L'.';
    return boost::lexical_cast<double>(s);
}

int WStringToInt(const std::wstring& text)
{
    std::wistringstream in(text);
    try {
        in.imbue(std::locale(""));
    } catch (const std::runtime_error&) {
        // The environment names a locale this machine lacks: the classic one reads digits as well.
    }
    int value = 0;
    // Text with no leading number gives 0, e.g. "abc" gives 0 and " 42x" gives 42; a value out of
    // int's range sets failbit and gives 0 as well.
    if (!(in >> value))
        return 0;
    return value;
}

std::wstring TrimWString(const std::wstring& text)
{
    // A default-constructed locale is a copy of the global one, so what counts as white space
    // follows the program's global locale.
    const std::locale loc;
    size_t b = 0;
    size_t e = text.size();
    // White space is skipped from both ends; a text that is all white space ends with b == e and
    // gives an empty string.
    while (b < e && std::isspace(text[b], loc))
        ++b;
    while (e > b && std::isspace(text[e - 1], loc))
        --e;
    return text.substr(b, e - b);
}

bool ContainsWord(const std::wstring& text, const std::wstring& word)
{
    if (word.empty())
        return false;
    const std::locale& classic = std::locale::classic();
    size_t pos = 0;
    while ((pos = text.find(word, pos)) != std::wstring::npos) {
        const size_t end = pos + word.size();
        // Boundaries use the classic locale, e.g. "cat" in "concat cat" is first found at 3 after
        // 'n' and rejected, then found at 7 after a space, ending at the text's end, so the result
        // is true.
        const bool before = pos == 0 || std::isspace(text[pos - 1], classic);
        const bool after = end == text.size() || std::isspace(text[end], classic);
        if (before && after)
            return true;
        // The next search starts just after the rejected match.
        pos = end;
    }
    return false;
}

bool IsLatinAlnum(const std::wstring& text)
{
    for (wchar_t c : text) {
        const bool ok = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9');
        if (!ok)
            return false;
    }
    return true;
}
