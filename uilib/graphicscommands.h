#pragma once

// What the commands of the graphics tree (graphicstree.h) do to the graph
// description it shows, and the questions they ask, as plain code: the tree
// then mirrors each change in its items, so that item n of the root stands
// for area n and item n of an area for graph n of that area. Tests and the
// fuzz target run these without a display.
//
// A place in the tree is its depth (-1 nothing, 0 the root, 1 an area, 2 a
// graph) with the indexes of its area and graph; a command whose place is
// outside the description's lists changes nothing.

#include <optional>
#include <string>

#include "grlib/graphdescription.h"

class VMaintenancePrompter;

struct VGraphicsPlace {
    int depth = -1;
    int area = -1;
    int graph = -1;

    bool operator==(const VGraphicsPlace&) const = default;
};

// The context menu's entries: "Добавить область" (1), "Добавить пустые
// области" (2), "Удалить область" (4), "Удалить все области" (5),
// "Добавить график" (6), "Удалить график" (8).
enum VGraphicsMenuId { kMenuAddArea = 1, kMenuAddEmptyAreas = 2, kMenuDeleteArea = 4, kMenuDeleteAllAreas = 5,
                       kMenuAddGraph = 6, kMenuDeleteGraph = 8 };

struct VGraphicsMenuState {
    bool addArea = false;
    bool addEmptyAreas = false;
    bool deleteArea = false;
    bool deleteAllAreas = false;
    bool addGraph = false;
    bool deleteGraph = false;

    bool operator==(const VGraphicsMenuState&) const = default;
};

// The entries the menu enables over an item of that depth; nothing (-1) is
// as the root. Deeper items leave the menu as it was (nullopt).
std::optional<VGraphicsMenuState> GetGraphicsMenuState(int depth, bool rootHasChildren);

// How far down the page the areas reach: the last area's position plus its
// size, 0 without areas (kept within int).
int GetUsedAreaSpace(const VGraphDescription& description);

// A new area: area and axes named "Область", the defaults otherwise.
VGraphAreaDescription MakeNewGraphArea();

// Adds a new area after area `after`, placed where that area ends; any other
// value of `after` (the root, a graph, nothing) appends it after the last
// area, where the areas end. The index of the new area.
int AddAreaAfter(VGraphDescription& description, int after);

// The count typed for "Добавить пустые области": an optional sign and
// decimal digits making 0 to 100; nullopt for anything else.
std::optional<int> ParseEmptyAreaCount(const std::wstring& text);

// Appends `count` areas that share the space below the areas evenly (size
// (100 - used) / count, integer division), each showing its y scale, the
// last one alone its x scale and x coordinates.
void AddEmptyAreasBelow(VGraphDescription& description, int count);

// The whole command with its messages: refused with "Недостаточно места для
// добавления областей" when the areas use 100 or more, else asks the count
// ("Стандартные области") and refuses a wrong one with "Необходимо ввести
// целое положительное число". The number of areas added.
int RunAddEmptyAreas(VGraphDescription& description, VMaintenancePrompter& prompter);

// Appends a new graph "График" to the area; its index, -1 for an area that
// is not there.
int AddGraphToArea(VGraphDescription& description, int area);

// Remove one area, one graph, or every area; false when there was nothing
// at that index.
bool RemoveArea(VGraphDescription& description, int area);
bool RemoveGraph(VGraphDescription& description, int area, int graph);

// The place selected after the item at `place` was deleted: the item before
// it, else its parent.
VGraphicsPlace GetPlaceAfterDelete(const VGraphicsPlace& place);

// The questions of the delete commands, under the caption "Удаление".
bool AskDeleteAllAreas(VMaintenancePrompter& prompter);
bool AskDeleteArea(VMaintenancePrompter& prompter);
bool AskDeleteGraph(VMaintenancePrompter& prompter);
