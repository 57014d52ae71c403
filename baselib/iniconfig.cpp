#include "baselib/iniconfig.h"

#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <charconv>
#include <sstream>
#include <vector>

#include "baselib/encoding.h"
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
// file at the next start, and the reader ends the file at a zero character;
// each is written as a blank.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n' || c == L'\0')
            c = L' ';
    }
    return text;
}

// A name the next start reads back as itself: the INI reader ends a name at
// "=", takes ";" and "#" at the start of a line for a comment and "[" for a
// section, trims blanks, and ends the line at a line break.
bool IsStorableName(const std::wstring& name)
{
    if (name.empty() || name.front() == L'#' || name.front() == L' ' || name.back() == L' ')
        return false;
    for (wchar_t c : name) {
        if (c == L'=' || c == L';' || c == L'[' || c == L']' || static_cast<unsigned>(c) < 0x20 || c == 0x7F ||
            (c >= 0xD800 && c <= 0xDFFF) || static_cast<unsigned>(c) > 0x10FFFF)
            return false;
    }
    return true;
}

// The settings of the text written with an empty value ("Foo="), which the
// import leaves out, as empty texts: a configuration keeps every line it was
// given, and a text setting written empty reads as set to the empty text.
// Read by the same INI reader as the import, so the names are the import's.
void KeepEmptyValues(VDataTree& tree, const std::wstring& text)
{
    namespace pt = boost::property_tree;
    std::string bytes = WStringToUtf8(text);
    RemoveUtf8Bom(bytes);
    std::istringstream in(std::move(bytes));
    pt::ptree root;
    try {
        pt::read_ini(in, root);
    } catch (const pt::ptree_error&) {
        return;
    }
    auto keep = [&tree](const std::string& name) {
        const std::wstring wide = Utf8ToWString(name);
        if (!tree.HasChild(wide))
            tree.SetString(wide, std::wstring());
    };
    for (const auto& [name, node] : root) {
        if (node.empty() && node.data().empty())
            keep(name);
        for (const auto& [key, value] : node)
            if (value.empty() && value.data().empty())
                keep(name + "/" + key);
    }
}

}  // namespace

VIniConfig::VIniConfig(const std::wstring& path) : path_(path)
{
    VLog::Instance().Write(VLogRecord(L"Импорт конфигурации из файла " + path_, VLOG_DEBUG));
    const std::wstring text = ReadTextFileDetected(path_);
    if (!ImportIni(text)) {
        VLog::Instance().Write(
            VLogRecord(L"Ошибка импорта файла " + path_ + L": " + GetStringRef(kErrorMessage), VLOG_ERROR));
        return;
    }
    KeepEmptyValues(*this, text);
}

VIniConfig::VIniConfig(const VFileName& file) : VIniConfig(file.GetPath()) {}

bool VIniConfig::Save() const
{
    if (GetCount() == 0 || HasChild(kErrorMessage))
        return false;
    const std::vector<std::wstring> names = GetSortedNames();
    for (const std::wstring& name : names) {
        if (name == kErrorMessage || name == kFormatImported || IsStorableName(name))
            continue;
        VLog::Instance().Write(VLogRecord(L"Файл " + path_ + L" не записан: имя настройки \"" + name +
                                              L"\" не может храниться в нём (пустое, с пробелом по краям, "
                                              L"с символом \"=\", \";\", \"[\", \"]\" или переводом строки)",
                                          VLOG_ERROR));
        return false;
    }
    VUtf8TextBuffer out;
    for (const std::wstring& name : names) {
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
    // Settings the next start reads: whole on the disk, or the old file.
    return WriteTextFile(path_, "\xEF\xBB\xBF" + out.GetBuffer(), VTextFileMode::ReplaceSynced);
}
