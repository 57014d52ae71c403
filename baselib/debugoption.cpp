#include "baselib/debugoption.h"

#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <type_traits>

#include "baselib/appfolders.h"
#include "baselib/encoding.h"
#include "baselib/filename.h"
#include "baselib/log.h"

namespace {

// White space as the key-line pattern knows it: blank, tab, LF, VT, FF, CR.
bool IsPatternSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string ValueText(const std::string& line)
{
    const auto eq = line.find('=');
    return eq == std::string::npos ? line : line.substr(eq + 1);
}

template <class T>
bool ReadValue(const std::string& text, T& result)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    if constexpr (std::is_unsigned_v<T> && !std::is_same_v<T, bool>) {
        // The stream would take "-1" as the largest value; a negative count
        // or limit is no value of an unsigned option.
        in >> std::ws;
        if (in.peek() == '-')
            return false;
    }
    T parsed{};
    if (!(in >> parsed))
        return false;
    result = parsed;
    return true;
}

template <class T>
std::wstring ToLogText(const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        return StringToWString(value);
    } else {
        std::ostringstream out;
        out.imbue(std::locale::classic());
        if constexpr (std::is_same_v<T, bool>)
            out << (value ? 1 : 0);
        else
            out << value;
        return StringToWString(out.str());
    }
}

}  // namespace

std::string GetDebugFilePath(VDebugFile file)
{
    const VFileName name(VAppFolders::Instance().GetConfigFolder(),
                         file == VDebugFile::Tuning ? L".debug" : L".mvdebug");
    return WStringToString(name.GetPath());
}

std::string DebugOptionKeyFromTypeName(std::string_view typeName)
{
    const auto blank = typeName.find(' ');
    return std::string(blank == std::string_view::npos ? typeName : typeName.substr(blank + 1));
}

bool IsKeyValueLine(const std::string& line, const std::string& key)
{
    // The line must match  KEY(\t|\s)*=(\t|\s)*.+  as a whole, where "." is
    // any character but CR and LF. Matched by hand: a regular expression
    // engine would recurse once per character of a long line.
    if (key.empty() || line.compare(0, key.size(), key) != 0)
        return false;
    std::size_t i = key.size();
    while (i < line.size() && IsPatternSpace(line[i]))
        ++i;
    if (i >= line.size() || line[i] != '=')
        return false;
    ++i;
    // What follows is white space and then at least one character, none of
    // them CR or LF. Characters before the last CR/LF must all be white space.
    const auto lastBreak = line.find_last_of("\r\n");
    std::size_t tail = i;
    if (lastBreak != std::string::npos && lastBreak >= i) {
        for (std::size_t j = i; j < lastBreak; ++j)
            if (!IsPatternSpace(line[j]))
                return false;
        tail = lastBreak + 1;
    }
    return tail < line.size();
}

std::vector<std::string>::const_iterator FindKeyValueLine(const std::vector<std::string>& lines,
                                                          const std::string& key)
{
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (IsKeyValueLine(*it, key))
            return it;
    return lines.end();
}

bool ReadDebugFileLines(const std::string& path, std::vector<std::string>& lines)
{
    lines.clear();
    std::string bytes;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::exception&) {
        // A folder or a file that fails while being read: as if it were missing.
        return false;
    }
    // An editor's byte-order mark must not hide a key on the first line.
    RemoveUtf8Bom(bytes);
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!last && !line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

template <class T>
VDebugOption<T>::VDebugOption(T defaultValue, std::string_view typeName, std::string filePath)
    : value(std::move(defaultValue)), key(DebugOptionKeyFromTypeName(typeName)), path(std::move(filePath))
{
    Load();
}

template <class T>
void VDebugOption<T>::Load()
{
    std::vector<std::string> lines;
    if (!ReadDebugFileLines(path, lines))
        return;
    auto it = FindKeyValueLine(lines, key);
    if (it != lines.end())
        ParseValue(*it);
}

template <class T>
bool VDebugOption<T>::ParseValue(const std::string& line)
{
    const std::string text = ValueText(line);
    if (ReadValue(text, value))
        return true;
    VLog::Instance().Write(VLogRecord(L"Недопустимое значение настройки " + StringToWString(key) + L" (" +
                                          StringToWString(path) + L"): \"" + StringToWString(text) +
                                          L"\", оставлено значение " + ToLogText(value),
                                      VLOG_WARN));
    return false;
}

template class VDebugOption<double>;
template class VDebugOption<float>;
template class VDebugOption<int>;
template class VDebugOption<unsigned>;
template class VDebugOption<uint64_t>;
template class VDebugOption<bool>;
template class VDebugOption<std::string>;
