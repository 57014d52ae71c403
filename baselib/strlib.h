#pragma once

#include <iosfwd>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

// Text mode. The program's text files store every line end "\n" as the two
// bytes CR LF, and every reader takes CR LF (and a bare LF) back as "\n".
// All text-mode files are written and read through the functions below.
std::string ToTextMode(std::string_view text);       // "\n" -> CR LF
std::string FromTextMode(std::string_view bytes);    // CR LF -> "\n"

// The narrow form of a wide path that the file system takes. False when the
// path holds a character the process code page cannot express: such a path
// would name another file, so it names none.
bool ToNativePath(const std::wstring& path, std::string& native);

enum class VTextFileMode {
    Replace,  // written whole to a temporary file beside it, then renamed into place
    Append,   // appended to the file, which is created when missing
    // As Replace, with the new bytes and the new name on the disk before it
    // returns: a power cut leaves the old file or the new one, whole. For
    // the settings a program start depends on.
    ReplaceSynced,
};

// Writes the bytes to a temporary file beside the path, checking every write
// and the close, and renames it into place: on any failure the temporary
// file is removed and a file already there keeps its old contents.
bool WriteFileReplacing(const std::wstring& path, std::string_view bytes);

// As WriteFileReplacing, with the new bytes and the new name on the disk
// before it returns: a power cut leaves the old file or the new one, whole.
// On failure error holds the system's error number of the first step that
// failed (EILSEQ for a path the file system cannot be given).
bool WriteFileReplacingSynced(const std::wstring& path, std::string_view bytes, int& error);

// Writes text with "\n" line ends to a file in text mode. False when the
// file cannot be opened or written; a replaced file then keeps its old
// contents.
bool WriteTextFile(const std::wstring& path, std::string_view text, VTextFileMode mode);

// Reads a whole file as it is. False when it cannot be opened or read.
bool ReadFileBytes(const std::wstring& path, std::string& bytes);

// Reads a whole text file, CR LF turned into "\n". False when it cannot be
// opened.
bool ReadTextFile(const std::wstring& path, std::string& text);

// The builder of UTF-8 text outputs: values are inserted as into a wide
// stream and collected as UTF-8 bytes.
class VUtf8TextBuffer {
public:
    // With false the stream formats in the classic "C" locale, with true in
    // the process's global locale.
    explicit VUtf8TextBuffer(bool useGlobalLocale = true);

    template <class T>
        requires requires(std::wostream& os, const T& v) { os << v; }
    VUtf8TextBuffer& operator<<(const T& value)
    {
        stream_ << value;
        Flush();
        return *this;
    }
    VUtf8TextBuffer& operator<<(std::wostream& (*manip)(std::wostream&));
    VUtf8TextBuffer& operator<<(std::ios_base& (*manip)(std::ios_base&));

    // Moves the stream's text, as UTF-8, to the end of the bytes.
    void Flush();
    void WriteNewLines(int count);
    void Clear();
    const std::string& GetBuffer() const { return buffer_; }
    // The bytes, unformatted; the buffer is not changed.
    void WriteTo(std::ostream& out) const;
    // Writes the file anew: EF BB BF, then the bytes in text mode.
    bool SaveWithBom(const std::wstring& path) const;
    // Appends the bytes in text mode, without a byte-order mark.
    bool AppendToFile(const std::wstring& path) const;

private:
    std::wostringstream stream_;
    std::string buffer_;
};

// Inserts a wide text into a narrow stream in the process code page, as a
// formatted string (width and fill of the stream apply).
std::ostream& WriteWideToStream(std::ostream& out, const std::wstring& text);
std::ostream& WriteWideToStream(std::ostream& out, const wchar_t* text);

// The whole file decoded as UTF-8 (a byte-order mark stays as U+FEFF; a zero
// byte ends the text); empty when the file cannot be opened.
std::wstring ReadTextFileUtf8(const std::wstring& path);
// The whole file with its encoding detected: UTF-8 after a byte-order mark
// (which is dropped) or when the bytes are valid UTF-8, else CP1251. A zero
// byte ends the text; empty when the file cannot be opened.
std::wstring ReadTextFileDetected(const std::wstring& path);

// One character: the list separator of the user's locale.
std::wstring GetListSeparator();

// The first comma is taken as the decimal point; the whole text must be the
// number. Throws boost::bad_lexical_cast when it is not.
double WStringToDouble(const std::wstring& text);
// The leading number of the text in the user's locale (white space before it
// is skipped, anything after it ignored); 0 when there is none.
int WStringToInt(const std::wstring& text);
std::wstring TrimWString(const std::wstring& text);
// True when the word occurs with white space (or the text's ends) on both sides.
bool ContainsWord(const std::wstring& text, const std::wstring& word);
// True when every character is A-Z, a-z or 0-9 (an empty text included).
bool IsLatinAlnum(const std::wstring& text);
