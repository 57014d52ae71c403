#include "baselib/iniconfig.h"

#include <charconv>

#include "baselib/filename.h"
#include "baselib/log.h"
#include "baselib/strlib.h"

namespace {

const wchar_t* const kErrorMessage = L"<errorMessage>";
const wchar_t* const kFormatImported = L"<formatImported>";

// The shortest text that reads back as the same double.
std::wstring DoubleToText(double value)
{
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc())
        return std::wstring();
    return std::wstring(buf, end);
}

// A line break inside a value would end the line early and break the whole
// file at the next start; it is written as a blank.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n')
            c = L' ';
    }
    return text;
}

}  // namespace

VIniConfig::VIniConfig(const std::wstring& path) : path_(path)
{
    VLog::Instance().Write(VLogRecord(L"Импорт конфигурации из файла " + path_, VLOG_DEBUG));
    if (!ImportIni(ReadTextFileUtf8(path_))) {
        VLog::Instance().Write(
            VLogRecord(L"Ошибка импорта файла " + path_ + L": " + GetStringRef(kErrorMessage), VLOG_ERROR));
    }
}

VIniConfig::VIniConfig(const VFileName& file) : VIniConfig(file.GetPath()) {}

bool VIniConfig::Save() const
{
    if (GetCount() == 0 || HasChild(kErrorMessage))
        return false;
    VUtf8TextBuffer out;
    for (const std::wstring& name : GetSortedNames()) {
        if (name == kErrorMessage || name == kFormatImported)
            continue;
        const VDataValue& v = GetChild(name);
        std::wstring text;
        if (v.type == VDataValue::String)
            text = v.text;
        else if (v.type == VDataValue::Int64)
            text = std::to_wstring(v.integer);
        else if (v.type == VDataValue::Double)
            text = DoubleToText(v.real);
        out << OneLine(name) << L"=" << OneLine(text);
        out.WriteNewLines(1);
    }
    return out.SaveWithBom(path_);
}
