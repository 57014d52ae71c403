/*
 * Writes a route as MARCHROUTE text and reads such text back against an object list. Format checks
 * every text of every section before it produces any bytes, and Save writes only what Format
 * produced. Parse decodes the bytes and splits them into lines and fields. For each counted line
 * it takes the first entry, among those the index finds for the line's two codes, that holds both
 * coordinates and has points of both names; the result is a new route plus a message about skipped
 * lines. Load reads the file and hands its bytes to Parse.
 */
#include "mv/core/routefile.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>

#include "baselib/encoding.h"
#include "baselib/strlib.h"
#include "mv/core/wholenumber.h"

namespace {

// Every section line must split into exactly this many fields, or the whole file is refused.
constexpr size_t kFieldCount = 12;
// Skipped lines named one by one in the message; the rest are counted.
constexpr size_t kNamedSkips = 20;

std::optional<int32_t> ParseWhole(const std::wstring& text)
{
    int32_t value = 0;
    if (!ParseWholeNumber(text, value))
        return std::nullopt;
    return value;
}

// Each separator ends a field, so "a;;b" gives three fields and an empty line gives one empty
// field.
std::vector<std::wstring> Split(const std::wstring& line, wchar_t separator)
{
    std::vector<std::wstring> fields;
    size_t from = 0;
    for (;;) {
        const size_t at = line.find(separator, from);
        fields.push_back(line.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from));
        if (at == std::wstring::npos)
            return fields;
        from = at + 1;
    }
}

// Metres truncated toward zero, within 32 bits.
int64_t TruncatedMetres(float m)
{
    // A non-finite or out-of-range value is written as 0; a finite one is cut toward zero, so -2.7
    // becomes -2.
    if (!std::isfinite(m))
        return 0;
    const double t = std::trunc(static_cast<double>(m));
    if (t > std::numeric_limits<int32_t>::max() || t < std::numeric_limits<int32_t>::min())
        return 0;
    return static_cast<int64_t>(t);
}

// A text that a line of the file keeps as it is.
bool Writable(const std::wstring& text)
{
    // A ";" would split a field and a line break would split a line, so either would make the text
    // read back differently.
    if (text.find_first_of(L";\r\n") != std::wstring::npos)
        return false;
    try {
        // The round trip through CP1251 catches letters the code page cannot hold, whether they
        // change the text or raise an exception.
        return Cp1251ToWString(WStringToCp1251(text)) == text;
    } catch (const std::exception&) {
        return false;
    }
}

VRouteFileRead Damaged()
{
    VRouteFileRead read;
    read.message = kRouteFileDamagedText;
    return read;
}

}  // namespace

bool VRouteFile::Format(const std::vector<VRouteItem>& route, std::string& text, std::wstring& error)
{
    std::wstring wide = L"MARCHROUTE\n" + std::to_wstring(route.size()) + L"\n";
    for (const VRouteItem& section : route) {
        // A section missing its way or a point stops the whole write.
        if (!section.dirWay || !section.startPoint || !section.endPoint) {
            error = L"Участок маршрута без пути или точек не может быть записан";
            return false;
        }
        const std::wstring startName = section.startPoint->GetShortText();
        const std::wstring endName = section.endPoint->GetShortText();
        const std::wstring* texts[] = {&section.dirWay->dirCode, &section.dirWay->wayCode, &startName, &endName};
        for (const std::wstring* t : texts) {
            if (!Writable(*t)) {
                error = L"Маршрут не записан: текст \"" + *t +
                        L"\" нельзя записать в файл маршрута (\";\", перевод строки или буква вне кодовой страницы)";
                return false;
            }
        }
        const VWayCoord& s = section.startPoint->coord;
        const VWayCoord& e = section.endPoint->coord;
        wide += section.dirWay->dirCode + L";" + section.dirWay->wayCode + L";0;0;" + std::to_wstring(s.km) + L";" +
                std::to_wstring(TruncatedMetres(s.m)) + L";" + std::to_wstring(e.km) + L";" +
                std::to_wstring(TruncatedMetres(e.m)) + L";" + std::to_wstring(section.startPoint->markFlag) + L";" +
                startName + L";" + std::to_wstring(section.endPoint->markFlag) + L";" + endName + L"\n";
    }
    // The text and the error are set only after every section has passed, so a failed Format
    // leaves the text as it was.
    text = WStringToCp1251(wide);
    error.clear();
    return true;
}

bool VRouteFile::Save(const std::wstring& path, const std::vector<VRouteItem>& route, std::wstring& error)
{
    std::string text;
    if (!Format(route, text, error))
        return false;
    if (!WriteTextFile(path, text, VTextFileMode::Replace)) {
        error = kRouteFileUnwritableText;
        return false;
    }
    return true;
}

VRouteFileRead VRouteFile::Parse(const std::string& bytes, const VWayObjectList& list, const VWayObjectIndex* index)
{
    std::wstring text;
    try {
        text = TextToWString(bytes);
    } catch (const std::exception&) {
        return Damaged();
    }
    // A final line end leaves an empty last line, which the count check allows:
    // "MARCHROUTE\n2\nA\nB\n" splits into five lines, and 2 ≤ 3.
    std::vector<std::wstring> lines = Split(text, L'\n');
    for (std::wstring& line : lines)
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
    if (lines.size() < 2 || lines[0] != L"MARCHROUTE")
        return Damaged();
    const std::optional<int32_t> count = ParseWhole(lines[1]);
    // The count must be unsigned and no larger than the number of lines after the header, so every
    // lines[n + 1] below exists.
    if (!count || *count < 0 || lines[1][0] == L'-' || lines[1][0] == L'+' ||
        static_cast<size_t>(*count) > lines.size() - 2)
        return Damaged();

    std::optional<VWayObjectIndex> ownIndex;
    // The built index lives in ownIndex until Parse returns.
    if (!index)
        index = &ownIndex.emplace(list);

    VRouteFileRead read;
    size_t skipped = 0;
    for (size_t n = 1; n <= static_cast<size_t>(*count); ++n) {
        const std::vector<std::wstring> f = Split(lines[n + 1], L';');
        if (f.size() != kFieldCount)
            return Damaged();
        const std::optional<int32_t> numbers[4] = {ParseWhole(f[4]), ParseWhole(f[5]), ParseWhole(f[6]),
                                                   ParseWhole(f[7])};
        // A coordinate that is not a whole number reads as 0 here; it matters only for the holds
        // test and for kind 6 points below.
        const VWayCoord start(numbers[0].value_or(0), static_cast<float>(numbers[1].value_or(0)));
        const VWayCoord end(numbers[2].value_or(0), static_cast<float>(numbers[3].value_or(0)));
        bool known = false, taken = false;
        for (size_t i : index->Find(f[0], f[1])) {
            const VWayObjects& entry = list[i];
            // Entries lacking either end point count as neither known nor usable.
            if (!entry.startPoint || !entry.endPoint)
                continue;
            known = true;
            if (!entry.Holds(start) || !entry.Holds(end))
                continue;
            std::shared_ptr<VWayPoint> startPoint, endPoint;
            // Only the first point of each name is copied, so the route never shares a point
            // object with the list.
            for (const auto& p : entry.points) {
                const std::wstring name = p->GetShortText();
                if (!startPoint && name == f[9])
                    startPoint = std::make_shared<VWayPoint>(*p);
                if (!endPoint && name == f[11])
                    endPoint = std::make_shared<VWayPoint>(*p);
            }
            // A section read from a file may not end at an unspecified point.
            if (!startPoint || !endPoint || startPoint->kind == 7 || endPoint->kind == 7)
                continue;
            // A user point stands where the file puts it, and only a whole
            // number can say where that is.
            if (startPoint->kind == 6) {
                if (!numbers[0] || !numbers[1])
                    return Damaged();
                startPoint->coord = start;
            }
            if (endPoint->kind == 6) {
                if (!numbers[2] || !numbers[3])
                    return Damaged();
                endPoint->coord = end;
            }
            read.route.emplace_back(entry.way, std::move(startPoint), std::move(endPoint));
            taken = true;
            // The first fitting entry wins, and later entries with the same codes are not tried.
            break;
        }
        if (taken)
            continue;
        // Only the first kNamedSkips skipped lines get a paragraph: 23 skipped lines give 20
        // paragraphs and a final count of 3.
        if (++skipped > kNamedSkips)
            continue;
        if (!read.message.empty())
            read.message += L"\n\n";
        read.message += L"Участок #" + std::to_wstring(n) + L" (" + f[0] + L"-" + f[1] + L"; " + f[4] + L"." + f[5] +
                        L" - " + f[6] + L"." + f[7] + L") не добавлен в маршрут.\n\n" +
                        (known ? L"Участок маршрута не укладывается в пределы участка пути."
                               : L"Неизвестные направление-путь.");
    }
    if (skipped > kNamedSkips)
        read.message += L"\n\nНе добавлено ещё участков: " + std::to_wstring(skipped - kNamedSkips);
    read.ok = true;
    return read;
}

VRouteFileRead VRouteFile::Load(const std::wstring& path, const VWayObjectList& list)
{
    std::string bytes;
    // A failed read returns ok false with the unreadable message, which is distinct from a file
    // that is not a route.
    if (!ReadFileBytes(path, bytes)) {
        VRouteFileRead read;
        read.message = kRouteFileUnreadableText;
        return read;
    }
    return Parse(bytes, list);
}
