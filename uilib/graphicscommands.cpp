/*
 * Applies the graphics tree's commands to a graph description without touching any window. It
 * places new areas one below another, parses the count of empty areas to add, removes areas and
 * graphs by index, and picks the menu entries and the selection that follow. Each index is checked
 * against the description's lists first, so a stale place changes nothing and gives -1, false or
 * the root. Questions and errors go through the maintenance prompter passed in.
 */
#include "uilib/graphicscommands.h"

#include <cstdint>
#include <limits>

#include "dblib/maintenanceprompter.h"

namespace {

// Narrows a 64-bit sum of two ints back to int, so an area end such as INT_MAX + 1 becomes INT_MAX
// instead of wrapping to a negative value.
int ClampAreaValue(int64_t value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int GetAreaEnd(const VGraphAreaDescription& area) { return ClampAreaValue(int64_t(area.relPos) + area.relSize); }

bool IsAreaIndex(const VGraphDescription& description, int area)
{
    return area >= 0 && static_cast<std::size_t>(area) < description.areas.size();
}

void ShowGraphicsError(VMaintenancePrompter& prompter, const std::wstring& text)
{
    prompter.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
}

}  // namespace

std::optional<VGraphicsMenuState> GetGraphicsMenuState(int depth, bool rootHasChildren)
{
    // The root and nothing share one state: areas can be added, and "Удалить все области" is
    // enabled only while the root has area items. An area enables everything except deleting a
    // graph. A graph enables only adding and deleting graphs.
    switch (depth) {
    case -1:
    case 0:
        return VGraphicsMenuState{true, true, false, rootHasChildren, false, false};
    case 1:
        return VGraphicsMenuState{true, true, true, true, true, false};
    case 2:
        return VGraphicsMenuState{false, false, false, false, true, true};
    default:
        return std::nullopt;
    }
}

int GetUsedAreaSpace(const VGraphDescription& description)
{
    // Only the last area is measured; an earlier area reaching further down is not seen.
    return description.areas.empty() ? 0 : GetAreaEnd(description.areas.back());
}

VGraphAreaDescription MakeNewGraphArea()
{
    VGraphAreaDescription area(L"Область");
    area.axes = VGraphAxesDescription(L"Область");
    return area;
}

int AddAreaAfter(VGraphDescription& description, int after)
{
    VGraphAreaDescription area = MakeNewGraphArea();
    // Example: with areas at 0 size 30 and at 30 size 30, and after = 0, the new area starts at
    // 30, is inserted at index 1, and 1 is returned. The area that followed keeps its own position
    // and moves to index 2.
    if (IsAreaIndex(description, after)) {
        area.relPos = GetAreaEnd(description.areas[after]);
        description.areas.insert(description.areas.begin() + after + 1, std::move(area));
        return after + 1;
    }
    area.relPos = GetUsedAreaSpace(description);
    description.areas.push_back(std::move(area));
    return static_cast<int>(description.areas.size()) - 1;
}

std::optional<int> ParseEmptyAreaCount(const std::wstring& text)
{
    std::size_t i = 0;
    bool negative = false;
    // One leading sign is allowed; "-0" parses as 0, and any other negative number is refused at
    // the end.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        // The value is checked after each digit, so it never passes 100 before the next
        // multiplication and long digit strings cannot overflow int; "0100" still gives 100.
        value = value * 10 + (text[i] - L'0');
        if (value > 100)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

void AddEmptyAreasBelow(VGraphDescription& description, int count)
{
    if (count <= 0)
        return;
    // Example: with areas used up to 40 and count 3, each new area gets (100 - 40) / 3 = 20, and
    // the remainder stays unused.
    const int size = ClampAreaValue((100 - int64_t(GetUsedAreaSpace(description))) / count);
    for (int i = 0; i < count; ++i) {
        VGraphAreaDescription& area = description.areas[AddAreaAfter(description, -1)];
        area.relSize = size;
        area.axes.showYScale = true;
        const bool last = i == count - 1;
        // Only the last new area shows the x scale; the others also hide their x coordinates.
        area.axes.showXScale = last;
        if (!last)
            area.axes.showXCoord = false;
    }
}

int RunAddEmptyAreas(VGraphDescription& description, VMaintenancePrompter& prompter)
{
    if (GetUsedAreaSpace(description) >= 100) {
        ShowGraphicsError(prompter, L"Недостаточно места для добавления областей");
        return 0;
    }
    std::wstring text;
    if (!prompter.AskText(L"Стандартные области", L"Введите количество пустых областей", L"0", text))
        return 0;
    const std::optional<int> count = ParseEmptyAreaCount(text);
    if (!count) {
        ShowGraphicsError(prompter, L"Необходимо ввести целое положительное число");
        return 0;
    }
    AddEmptyAreasBelow(description, *count);
    // The returned count tells the tree to append items for exactly the last count areas; a count
    // of 0 adds nothing.
    return *count;
}

int AddGraphToArea(VGraphDescription& description, int area)
{
    if (!IsAreaIndex(description, area))
        return -1;
    auto& graphs = description.areas[area].axes.graphs;
    graphs.emplace_back(L"График");
    return static_cast<int>(graphs.size()) - 1;
}

bool RemoveArea(VGraphDescription& description, int area)
{
    if (!IsAreaIndex(description, area))
        return false;
    description.areas.erase(description.areas.begin() + area);
    return true;
}

bool RemoveGraph(VGraphDescription& description, int area, int graph)
{
    if (!IsAreaIndex(description, area))
        return false;
    auto& graphs = description.areas[area].axes.graphs;
    if (graph < 0 || static_cast<std::size_t>(graph) >= graphs.size())
        return false;
    graphs.erase(graphs.begin() + graph);
    return true;
}

VGraphicsPlace GetPlaceAfterDelete(const VGraphicsPlace& place)
{
    switch (place.depth) {
    case 1:
        // Example: the graph place {2, 3, 0} becomes its area {1, 3, -1}, the area place {1, 2,
        // -1} becomes {1, 1, -1}, and area 0 gives the root.
        return place.area > 0 ? VGraphicsPlace{1, place.area - 1, -1} : VGraphicsPlace{0, -1, -1};
    case 2:
        return place.graph > 0 ? VGraphicsPlace{2, place.area, place.graph - 1} : VGraphicsPlace{1, place.area, -1};
    default:
        return VGraphicsPlace{0, -1, -1};
    }
}

bool AskDeleteAllAreas(VMaintenancePrompter& prompter)
{
    return prompter.AskYesNo(L"Удаление", L"Удалить все области?", false);
}

bool AskDeleteArea(VMaintenancePrompter& prompter) { return prompter.AskYesNo(L"Удаление", L"Удалить область?", false); }

bool AskDeleteGraph(VMaintenancePrompter& prompter) { return prompter.AskYesNo(L"Удаление", L"Удалить график?", false); }
