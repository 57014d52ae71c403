#pragma once

// Route files (.MCH): a route of sections kept as text, read against the
// object list of the start-of-ride dialog.
//
//   MARCHROUTE
//   <number of sections>
//   <one line per section of 12 fields joined by ";">
//
// The fields: direction code, way code, "0", "0", start km, start m, end
// km, end m (metres truncated toward zero), start binding flag, start point
// name, end binding flag, end point name (VWayPoint::GetShortText). Written
// in CP1251 with CR LF; read as UTF-8 when the bytes are valid UTF-8, else
// as CP1251, with LF or CR LF.
//
// A file is read whole into a new route, so a damaged file changes nothing
// of the operator's route. A line whose way is unknown, or whose section
// does not lie within its way, is skipped and reported; the other lines are
// taken.
//
// Errors: nothing here throws on the contents of a file.

#include <string>
#include <vector>

#include "calclib/aprinfo/routeitem.h"
#include "mv/core/wayobjects.h"

inline constexpr const wchar_t* kRouteFileDamagedText = L"Выбранный файл не является файлом маршрута";
inline constexpr const wchar_t* kRouteFileUnreadableText = L"Не удалось прочитать выбранный файл";
inline constexpr const wchar_t* kRouteFileUnwritableText = L"Не открыть для записи выбранный файл";

struct VRouteFileRead {
    // The file was a route file; route holds the lines that were taken.
    bool ok = false;
    std::vector<VRouteItem> route;
    // Without ok: why the file was refused. With ok: the lines skipped, one
    // paragraph each (beyond 20 the rest counted), or empty.
    std::wstring message;
};

class VRouteFile {
public:
    // The lines of the route with "\n" line ends, in CP1251. False, with the
    // reason, when a text of the route cannot be written so that it reads
    // back the same (a ";" or a line break in a code or a point name, or a
    // letter the code page lacks).
    static bool Format(const std::vector<VRouteItem>& route, std::string& text, std::wstring& error);
    // Format, then the file written whole under a temporary name and renamed
    // into place.
    static bool Save(const std::wstring& path, const std::vector<VRouteItem>& route, std::wstring& error);

    // Reads the bytes of a route file against the object list; the index is
    // made from the list when not given.
    static VRouteFileRead Parse(const std::string& bytes, const VWayObjectList& list,
                                const VWayObjectIndex* index = nullptr);
    static VRouteFileRead Load(const std::wstring& path, const VWayObjectList& list);
};
