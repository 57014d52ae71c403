#pragma once

// The decisions of starting a ride from the window: where the car is
// warned of (or makes) the change to the next section, whether a section
// lies in the base the window is connected to, what becomes of a route
// whose section has no kilometre grid, and the menu states of a riding and
// an idle window.
//
// Errors: none thrown.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "baselib/waycoord.h"

class VAprinfo;
class VBaseListEntry;
class VRouteItem;

// How far before a section's end the car is warned of the change, metres.
inline constexpr double kExitWarningDistance = 1000.0;

inline constexpr const wchar_t* kRideCancelledText = L"Поездка отменена (неполные данные)";
inline constexpr const wchar_t* kDecoderFailedText = L"Сбой инициализации расшифровщика";
inline constexpr const wchar_t* kNoDatabaseText = L"Отсутствует соединение с базой данных";

// The exit point of section `section` of `sections`, given its start and
// end points and the absolute coordinate of its end (endAbs): nothing for
// the last section; endAbs itself for an immediate change; else the warning
// point 1000 m before the end in the direction of travel (endAbs - 1000
// when the end lies after the start by kilometre, then metre; endAbs + 1000
// otherwise, equal points too).
std::optional<double> ChooseExitPoint(std::size_t section, std::size_t sections, const VWayCoord& start,
                                      const VWayCoord& end, double endAbs, bool immediate);

// Sets the exit point of the section's a-priori data as ChooseExitPoint
// chooses it, with its info line in the log; the point set, if any.
std::optional<double> MarkExitPoint(VAprinfo& aprinfo, const VRouteItem& item, std::size_t section,
                                    std::size_t sections, bool immediate);

// Whether the window's connection (its effective host and database path)
// is the base of the entry; "localhost" on either side counts as
// "127.0.0.1".
bool IsSameDatabase(const std::wstring& connectedHost, const std::wstring& connectedPath, const VBaseListEntry& entry);

// "Для направления/пути " + way + " недоступна километровая сетка".
std::wstring MakeNoKmGridText(const std::wstring& wayText);
// The line naming the route's sections from `from` on, which the ride
// leaves out.
std::wstring MakeSectionsLeftOutText(const std::vector<VRouteItem>& route, std::size_t from);

// What a section without a kilometre grid does to the route, decided as
// the sections' a-priori data are loaded in turn.
enum class VKmGridCut {
    Kept,       // the section has its grid
    Cancelled,  // the first section has none: no ride
    Cut,        // a later one has none: the ride ends with the section before
};

// Decides for section `section` of the route by its loaded a-priori data.
// A ride never runs over a section without a kilometre grid: the change of
// track into it could not be made. On a cut the section and those after it
// are dropped and the new last section loses its exit point. The missing
// grid and the sections left out are logged as errors.
VKmGridCut CutRouteAtMissingKmGrid(std::vector<VRouteItem>& route, std::size_t section, const VAprinfo& aprinfo);

// The menu items a started ride sets (id, enabled): the pause only for a
// frame file.
std::vector<std::pair<int, bool>> GetRidingMenuStates(int dataSource);
// Disabled when a ride is being finished.
std::vector<int> GetFinishingMenuItems();
// Enabled once the window is idle.
std::vector<int> GetIdleMenuItems();
