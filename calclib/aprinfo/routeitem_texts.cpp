/*
 * Builds the text forms of ways and way points for display and for registration messages. Also
 * holds the coordinate comparison that orders points, and the test whether a coordinate lies
 * within a route section. Contains uses CompareWayCoord and the section's direction to pick a
 * lower and an upper bound, then checks x against both, inclusively.
 */
#include <string>

#include "baselib/textescape.h"
#include "calclib/aprinfo/routeitem.h"

namespace {

// Kinds 1 to 3 are the station points, the ones shown with a name.
bool IsObjectKind(int32_t kind) { return kind >= 1 && kind <= 3; }

}  // namespace

int CompareWayCoord(const VWayCoord& a, const VWayCoord& b)
{
    // Comparisons are exact: metres decide only when the kilometres are equal, and any difference
    // in metres orders the points.
    if (a.km != b.km)
        return a.km < b.km ? -1 : 1;
    if (a.m != b.m)
        return a.m < b.m ? -1 : 1;
    return 0;
}

std::wstring GetWayPointKindName(int32_t kind)
{
    static const wchar_t* const names[] = {L"начало пути", L"начало",        L"ось",
                                           L"конец",       L"стрелка",       L"конец пути",
                                           L"произв. точка", L"точка не указана"};
    // names is indexed by kind directly, so this check keeps out-of-range kinds from reading past
    // the array.
    if (kind < 0 || kind > 7)
        return std::wstring();
    return names[kind];
}

std::wstring FormatWayCoordRange(const VWayRange& range)
{
    return FormatWayCoord(range.begin) + L" - " + FormatWayCoord(range.end);
}

std::wstring VDirWay::GetShortText() const { return dirCode + L"-" + wayCode + L" (" + dirName + L")"; }

std::wstring VDirWay::GetText() const { return GetShortText() + L" " + FormatWayCoordRange(range); }

std::wstring VDirWay::GetRegistrationKeys() const
{
    // The codes come from a control packet or a database; escaped, a quotation
    // mark or a backslash in one still gives a message that parses.
    return L"\"siteid\": \"" + EscapeJsonString(siteCode) + L"\", \"upnom\": \"" + EscapeJsonString(dirCode) +
           L"\", \"putnom\": \"" + EscapeJsonString(wayCode) + L"\"";
}

std::wstring VWayPoint::GetShortText() const
{
    switch (kind) {
    case 0: return L"<Нач.напр.>";
    case 1:
    case 2:
    // A station kind shows its name and kind name, so kind 2 with name N gives "<N/ось>".
    case 3: return L"<" + name + L"/" + GetWayPointKindName(kind) + L">";
    case 4: return L"<Стрелка/" + number + L">";
    case 5: return L"<Конец напр.>";
    case 6: return L"<Произвольная точка>";
    case 7: return L"<Неуказанная точка>";
    default: return std::wstring();
    }
}

std::wstring VWayPoint::GetText(bool withMark) const
{
    std::wstring text = FormatWayCoord(coord) + L": ";
    // Kinds 0 and 5 to 7 add only the kind name; station kinds add name, number and kind name; a
    // switch adds the free text. Any other kind leaves just the coordinate and ": ".
    if (kind == 0 || kind == 5 || kind == 6 || kind == 7)
        text += GetWayPointKindName(kind);
    else if (IsObjectKind(kind))
        text += name + L" (" + number + L") - " + GetWayPointKindName(kind);
    else if (kind == 4)
        text += this->text;
    if (withMark)
        text += markFlag != 0 ? L" [метка оп.]" : L" [нач.уч.]";
    return text;
}

bool VRouteItem::Contains(const VWayCoord& x) const
{
    if (!startPoint || !endPoint)
        return false;
    const VWayCoord& start = startPoint->coord;
    const VWayCoord& end = endPoint->coord;
    // With direction 0 and equal points, forward is false, but low and high are the same point, so
    // only that point is contained. For start 12 km 0 m, end 10 km 500 m and direction 0, low is
    // the end, so 11 km 0 m lies inside.
    const bool forward = direction == 1 || (direction == 0 && CompareWayCoord(start, end) < 0);
    const VWayCoord& low = forward ? start : end;
    const VWayCoord& high = forward ? end : start;
    return CompareWayCoord(low, x) <= 0 && CompareWayCoord(x, high) <= 0;
}
