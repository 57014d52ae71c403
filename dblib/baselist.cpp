#include "dblib/baselist.h"

#include <cctype>
#include <climits>
#include <cwctype>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/strlib.h"
#include "baselib/textformat.h"
#include "dblib/dblog.h"

using dblib_detail::Log;
using dblib_detail::kError;

namespace {

constexpr int32_t kNever = 2147483647;

// Leading white space and one sign skipped, decimal digits up to the first
// other character; no digits give 0. Values beyond 32 bits are clamped.
int32_t ParseField(const std::wstring& field)
{
    const std::string text = WStringToString(field);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            value = static_cast<int64_t>(INT32_MAX) + 1;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        value = INT32_MAX;
    if (value < INT32_MIN)
        value = INT32_MIN;
    return static_cast<int32_t>(value);
}

std::vector<std::wstring> SplitFields(const std::wstring& line)
{
    std::vector<std::wstring> fields(1);
    for (wchar_t c : line) {
        if (c == L';')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    return fields;
}

std::wstring TrimLeft(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    return text.substr(i);
}

std::wstring TrimRight(const std::wstring& text)
{
    size_t end = text.size();
    while (end > 0 && std::iswspace(static_cast<wint_t>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

}  // namespace

// ---------------------------------------------------------------------------
// VBaseListEntry

VBaseListEntry::VBaseListEntry() : backupDays(kNever), checkDays(kNever) {}

VBaseListEntry::VBaseListEntry(const std::wstring& line) : backupDays(7), checkDays(kNever)
{
    if (line.empty())
        return;
    const std::vector<std::wstring> fields = SplitFields(line);
    if (fields.size() < 4 || fields.size() > 6)
        throw MakeRuntimeError(WStringToString(L"Ошибка разбора строки: " + line), __FILE__, __LINE__);
    name = fields[0];
    server = fields[1];
    database = fields[2];
    ridesFolder = fields[3];
    if (fields.size() >= 5)
        backupDays = ParseField(fields[4]);
    if (fields.size() == 6)
        checkDays = ParseField(fields[5]);
}

std::wstring VBaseListEntry::ToString() const
{
    return FormatText(L"%s;%s;%s;%s;%i;%i", {name, server, database, ridesFolder, backupDays, checkDays});
}

std::wstring VBaseListEntry::GetConnectionString() const
{
    return server.empty() ? database : server + L":" + database;
}

bool VBaseListEntry::IsStorable() const
{
    for (const std::wstring* text : {&name, &server, &database, &ridesFolder})
        if (text->find(L';') != std::wstring::npos)
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// VBaseListFile

std::wstring VBaseListFile::ListKey(size_t number) { return L"Database" + std::to_wstring(number); }

std::wstring VBaseListFile::EscapeValue(const std::wstring& value)
{
    if (value.empty())
        return value;
    const bool quote = std::iswspace(static_cast<wint_t>(value.front())) || value.front() == L'"' ||
                       std::iswspace(static_cast<wint_t>(value.back()));
    std::wstring out;
    if (quote)
        out.push_back(L'"');
    for (wchar_t c : value) {
        switch (c) {
        case L'\n':
            out += L"\\n";
            break;
        case L'\r':
            out += L"\\r";
            break;
        case L'\t':
            out += L"\\t";
            break;
        case L'\\':
            out += L"\\\\";
            break;
        case L'"':
            out += quote ? L"\\\"" : L"\"";
            break;
        default:
            out.push_back(c);
        }
    }
    if (quote)
        out.push_back(L'"');
    return out;
}

std::wstring VBaseListFile::UnescapeValue(const std::wstring& stored)
{
    std::wstring value = stored;
    if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"')
        value = value.substr(1, value.size() - 2);
    std::wstring out;
    for (size_t i = 0; i < value.size(); ++i) {
        const wchar_t c = value[i];
        if (c != L'\\' || i + 1 >= value.size()) {
            out.push_back(c);
            continue;
        }
        const wchar_t next = value[i + 1];
        switch (next) {
        case L'n':
            out.push_back(L'\n');
            break;
        case L'r':
            out.push_back(L'\r');
            break;
        case L't':
            out.push_back(L'\t');
            break;
        case L'\\':
        case L'"':
            out.push_back(next);
            break;
        default:
            // Not an escape: the backslash stays.
            out.push_back(c);
            out.push_back(next);
        }
        ++i;
    }
    return out;
}

VBaseListFile::VBaseListFile(std::wstring path) : path_(std::move(path))
{
    std::string bytes;
    if (!ReadTextFile(path_, bytes))
        return;
    RemoveUtf8Bom(bytes);
    // The encoding is decided for the whole file; each line is decoded on its
    // own so that a byte the code page leaves undefined costs only its line.
    const bool utf8 = IsUtf8Text(bytes);
    cp1251_ = !utf8;
    bool inGroup = false;
    size_t start = 0;
    size_t number = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        ++number;
        const std::string raw = bytes.substr(start, end - start);
        std::wstring line;
        bool readable = true;
        if (utf8) {
            line = Utf8ToWString(raw);
        } else if (raw.find('\0') != std::string::npos) {
            // The decoded text would end at the NUL, and the bytes after it
            // would be lost when the file is written back.
            readable = false;
        } else {
            try {
                line = Cp1251ToWString(raw);
            } catch (const std::runtime_error&) {
                readable = false;
            }
        }
        if (!readable) {
            // Skipped as a setting; kept as a plain line, its bytes as they
            // were read, so that saving the file neither drops it nor makes
            // a setting of it ('?' for the undefined bytes shows it here).
            Log(kError, FormatText(L"Строка %1% файла %2% не читается и пропущена", {number, path_}));
            for (char c : raw) {
                try {
                    line += Cp1251ToWString(std::string(1, c));
                } catch (const std::runtime_error&) {
                    line += L'?';
                }
            }
        }
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        const std::wstring trimmed = TrimLeft(line);
        if (!(end == bytes.size() && line.empty())) {
            if (!trimmed.empty() && trimmed.front() == L'[')
                inGroup = true;
            const size_t eq = trimmed.find(L'=');
            if (!readable) {
                std::string bytesRead = raw;
                if (!bytesRead.empty() && bytesRead.back() == '\r')
                    bytesRead.pop_back();  // the line end is written anew
                lines_.push_back({false, std::wstring(), line, bytesRead, true});
            } else if (inGroup || trimmed.empty() || trimmed.front() == L';' || trimmed.front() == L'#' ||
                       eq == std::wstring::npos) {
                lines_.push_back({false, std::wstring(), line, std::string(), false});
            } else {
                lines_.push_back({true, TrimRight(trimmed.substr(0, eq)), TrimRight(TrimLeft(trimmed.substr(eq + 1))), std::string(),
                                  false});
            }
        }
        start = end + 1;
    }
}

VBaseListFile::Line* VBaseListFile::Find(const std::wstring& key)
{
    for (auto& line : lines_)
        if (line.isKey && line.key == key)
            return &line;
    return nullptr;
}

const VBaseListFile::Line* VBaseListFile::Find(const std::wstring& key) const
{
    for (const auto& line : lines_)
        if (line.isKey && line.key == key)
            return &line;
    return nullptr;
}

bool VBaseListFile::Read(const std::wstring& key, std::wstring& value) const
{
    const Line* line = Find(key);
    if (!line)
        return false;
    value = UnescapeValue(line->raw);
    return true;
}

bool VBaseListFile::HasKey(const std::wstring& key) const { return Find(key) != nullptr; }

void VBaseListFile::Write(const std::wstring& key, const std::wstring& value)
{
    if (Line* line = Find(key)) {
        line->raw = EscapeValue(value);
        return;
    }
    // New keys go to the end of the top level, before any group.
    auto pos = lines_.begin();
    auto insertAt = lines_.end();
    for (; pos != lines_.end(); ++pos) {
        if (!pos->isKey && !TrimLeft(pos->raw).empty() && TrimLeft(pos->raw).front() == L'[') {
            insertAt = pos;
            break;
        }
    }
    lines_.insert(insertAt, {true, key, EscapeValue(value), std::string(), false});
}

bool VBaseListFile::DeleteKey(const std::wstring& key)
{
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (it->isKey && it->key == key) {
            lines_.erase(it);
            return true;
        }
    }
    return false;
}

bool VBaseListFile::Flush()
{
    // The file is written in UTF-8. But a line that could not be read is
    // written with its very bytes, so that the next start skips it again;
    // the file it is in then stays in the code page it was read in, which
    // the other lines are written in too. When a text cannot be written in
    // the code page, or when the file written in it would read as UTF-8, the
    // file becomes UTF-8, and a damaged line is written as a comment.
    std::string out;
    bool codePage = false;
    for (const auto& line : lines_)
        codePage = codePage || (cp1251_ && line.damaged);
    if (codePage) {
        for (const auto& line : lines_) {
            if (line.damaged) {
                out += line.bytes;
            } else {
                const std::wstring text = line.isKey ? line.key + L"=" + line.raw : line.raw;
                const std::string encoded = WStringToCp1251(text);
                std::wstring back;
                try {
                    back = Cp1251ToWString(encoded);
                } catch (const std::runtime_error&) {
                }
                if (back != text) {
                    codePage = false;
                    break;
                }
                out += encoded;
            }
            out += '\n';
        }
        // Without the bytes that made it the code page (a row deleted or
        // changed), the file would read as UTF-8 at the next start, and a
        // damaged line that is UTF-8 by chance would be read as a setting.
        if (codePage && IsUtf8Text(out))
            codePage = false;
    }
    if (!codePage) {
        std::wstring text;
        for (const auto& line : lines_) {
            if (line.damaged)
                text += L";";
            text += line.isKey ? line.key + L"=" + line.raw : line.raw;
            text += L"\n";
        }
        out = WStringToUtf8(text);
    }
    if (!WriteTextFile(path_, out, VTextFileMode::Replace)) {
        Log(kError, L"Не удалось сохранить файл: " + path_);
        return false;
    }
    return true;
}

std::vector<VBaseListEntry> VBaseListFile::ReadList() const
{
    std::vector<VBaseListEntry> list;
    std::wstring value;
    for (size_t n = 1; Read(ListKey(n), value); ++n) {
        try {
            list.emplace_back(value);
        } catch (const std::exception& e) {
            Log(kError, StringToWString(e.what()));
            VBaseListEntry raw(L"");
            raw.name = value;
            list.push_back(raw);
        }
    }
    return list;
}

void VBaseListFile::AddEntry(size_t rowCount, const VBaseListEntry& entry) { ReplaceEntry(rowCount, entry); }

void VBaseListFile::ReplaceEntry(size_t row, const VBaseListEntry& entry)
{
    // A ';' in a text would split the line into more fields than it has.
    if (!entry.IsStorable())
        V_THROW(L"Описание базы данных не должно содержать символ ';'.", entry.ToString());
    Write(ListKey(row + 1), entry.ToString());
}

void VBaseListFile::DeleteEntry(size_t row)
{
    size_t count = 1;
    while (HasKey(ListKey(count + 1)))
        ++count;
    std::wstring value;
    for (size_t j = row + 1; j <= count - 1; ++j) {
        if (Read(ListKey(j + 1), value))
            Write(ListKey(j), value);
    }
    DeleteKey(ListKey(count));
}

bool VBaseListFile::ChooseCurrent(size_t row)
{
    std::wstring value;
    if (!Read(ListKey(row + 1), value))
        throw MakeItemNotFoundError(__FILE__, __LINE__);
    const VBaseListEntry entry(value);
    std::wstring before;
    const bool hadCurrent = Read(L"Database", before);
    Write(L"Database", entry.ToString());
    if (Flush())
        return true;
    // The current base in memory stays what the file says.
    if (hadCurrent)
        Write(L"Database", before);
    else
        DeleteKey(L"Database");
    return false;
}

std::wstring VBaseListFile::GetCurrentLine() const
{
    std::wstring value;
    Read(L"Database", value);
    return value;
}

bool ReadCurrentBase(const std::wstring& path, VBaseListEntry& entry)
{
    entry = VBaseListEntry(L"");
    try {
        const VBaseListFile file(path);
        if (!file.HasCurrent())
            return false;
        entry = VBaseListEntry(file.GetCurrentLine());
        return true;
    } catch (const std::exception& e) {
        Log(kError, StringToWString(e.what()));
        entry = VBaseListEntry(L"");
        return false;
    }
}
