// The graph setup dialog's decisions on a description read from any bytes:
// every page shown and its values written back as the window's text fields
// write them, the colour rows read and written, the kind and catalogue
// look-ups, and the check, naming and save of "ОК" with an operator who
// answers No. Nothing but the reader's conversion error is thrown; showing
// a page twice shows the same; an area's axes take its name; a width shown
// reads back as the width kept; written colour texts parse back to the
// colours shown with the slider's alpha; a new file stays in its folder.
// Then the graphics tree's commands decoded from the input's first bytes
// change the description under a dialog showing one of its items: every
// command keeps the lists as it says, and a write of the dialog into an
// area or graph that has left its list changes nothing.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "baselib/encoding.h"
#include "dblib/maintenanceprompter.h"
#include "fuzz_support.h"
#include "grlib/colour.h"
#include "grlib/graphkinds.h"
#include "grlib/graphparametercatalogue.h"
#include "uilib/graphicscommands.h"
#include "uilib/graphsetup.h"

using fuzz_support::Require;

namespace graphsetup_fuzz {

// What filling the description page writes back: its text fields.
void ShowDescription(VGraphSetupModel& model)
{
    model.ShowDescription();
    const VDescriptionPageValues values = GetDescriptionPageValues(model.GetDescription());
    model.SetName(values.name);
    model.SetGroup(values.group);
    model.SetScaleX(values.scaleX);
    Require(GetDescriptionPageValues(model.GetDescription()) == values, "the description page shows the same again");
    for (const int margin : values.margins)
        Require(margin >= 0 && margin <= 100, "margins within the spin's range");
}

// What filling an area's pages writes back: its text fields, a limit only
// while its field is enabled.
void ShowArea(VGraphSetupModel& model, int index)
{
    Require(model.ShowArea(index), "an area of the list is shown");
    const VAreaPageValues values = GetAreaPageValues(*model.GetShownArea());
    model.SetAreaName(values.name);
    model.SetYLegend(values.legendY);
    if (!values.minAuto)
        model.SetMin(values.minY);
    if (!values.maxAuto)
        model.SetMax(values.maxY);
    model.SetAvailableScales(values.availScaleY);
    model.SetScale(values.scaleY);
    const VGraphAreaDescription& area = *model.GetShownArea();
    Require(area.axes.name == area.name, "the axes take the area's name");
    Require(GetAreaPageValues(area) == values, "an area's pages show the same again");
    const VAreaControlStates states = values.States();
    Require(!(states.limits && states.scales), "one scale mode at a time");
}

// The row's colours as written and read back.
void CheckColourRow(const VColourRow& row)
{
    const std::wstring text = FormatColourRow(row.colours, row.alpha);
    const VColourPalette palette = ParsePalette(text);
    Require(palette.colours.size() == static_cast<std::size_t>(kColourRowSize), "ten colours written");
    for (int i = 0; i < kColourRowSize; ++i)
        Require(palette.colours[i] == ((row.colours[i] & 0xffffff00u) | static_cast<uint32_t>(row.alpha)),
                "a written colour parses back to the colour shown with the slider's alpha");
    const VColourRow back = ReadColourRow(text, 0);
    Require(back.alpha == row.alpha, "read back, the slider holds the alpha written");
    VColourPickers shifted = row.colours;
    for (int i = 0; i < kColourRowSize; ++i)
        ShiftColourRow(shifted);
    Require(shifted == row.colours, "ten shifts go round");
}

// What filling a graph's pages writes back, then the colour rows stored as
// a change in either row stores them.
void ShowGraph(VGraphSetupModel& model, int area, int index)
{
    Require(model.ShowGraph(area, index), "a graph of the list is shown");
    const VGraphPageValues values = GetGraphPageValues(*model.GetShownGraph(), 255, 255);
    model.SetGraphName(values.name);
    model.SetGraphLegend(values.legend);
    const bool widthRead = model.SetLineWidth(values.width);
    model.SetExpression(values.expression);
    VStaticGraphDescription& graph = *model.GetShownGraph();
    Require(GetGraphPageValues(graph, 255, 255) == values, "a graph's pages show the same again");
    if (widthRead)
        Require(FormatLineWidth(graph.width) == values.width, "a width shown reads back as the width kept");

    const VGraphKindTable& kinds = VGraphKindTable::Instance();
    Require(values.typeName.empty() || kinds.GetCode(values.typeName) == graph.type, "a kind's name gives its code");
    if (values.catalogueMode)
        Require(GetGraphParameterCatalogue().FindExpression(values.catalogueName) == graph.dataType,
                "a catalogue name gives its expression");

    CheckColourRow(values.line);
    CheckColourRow(values.fill);
    model.SetLineColours(FormatColourRow(values.line.colours, values.line.alpha));
    model.SetFillColours(FormatColourRow(values.fill.colours, values.fill.alpha));
    Require(ParsePalette(graph.coloursText).colours == graph.colours.colours, "the palette is the text's");
    // Stored, the rows show their colours again, each now with the
    // slider's alpha.
    const VGraphPageValues stored = GetGraphPageValues(graph, 0, 0);
    for (const auto& [before, after] : {std::pair{values.line, stored.line}, std::pair{values.fill, stored.fill}}) {
        Require(after.alpha == before.alpha, "stored, a row's slider stays");
        for (int i = 0; i < kColourRowSize; ++i)
            Require(after.colours[i] == ((before.colours[i] & 0xffffff00u) | static_cast<uint32_t>(before.alpha)),
                    "stored, a row shows its colours with the slider's alpha");
    }
}

void CheckSave(VGraphSetupModel& model)
{
    std::wstring path;
    const std::wstring& name = model.GetDescription().name;
    if (MakeNewGraphPath(model.GetFolder(), name, path)) {
        const std::wstring folder = model.GetFolder() + L"/";
        Require(path.size() > folder.size() + 4 && path.compare(0, folder.size(), folder) == 0,
                "a new file lies in the folder");
        Require(path.find(L'/', folder.size()) == std::wstring::npos, "a new file's name holds no folder");
        Require(path.compare(path.size() - 4, 4, L".xml") == 0, "a new file is an .xml file");
    } else {
        Require(name.empty(), "only an empty name is refused");
    }
    const bool placed = CheckAreaPlacement(model.GetDescription()).empty();
    VHeadlessPrompter prompter;
    const bool saved = model.Save(prompter);
    Require(!saved || placed, "a description reaching past the page is not saved");
    if (saved) {
        std::error_code ec;
        std::filesystem::remove(WStringToString(model.GetFile().GetPath()), ec);
    }
}

std::size_t CountGraphs(const VGraphDescription& description)
{
    std::size_t count = 0;
    for (const VGraphAreaDescription& area : description.areas)
        count += area.axes.graphs.size();
    return count;
}

// One tree command, its kind and indexes taken from two bytes; the dialog
// then writes into what it showed before the command.
void RunTreeCommand(VGraphSetupModel& model, uint8_t what, uint8_t where)
{
    VGraphDescription& d = model.GetDescription();
    const int areas = static_cast<int>(d.areas.size());
    const int area = static_cast<int>(where % (areas + 1)) - (where & 0x80 ? 1 : 0);
    const bool isArea = area >= 0 && area < areas;
    const int graphs = isArea ? static_cast<int>(d.areas[area].axes.graphs.size()) : 0;
    const int graph = static_cast<int>(where / 3 % (graphs + 1));
    const std::size_t graphsBefore = CountGraphs(d);
    switch (what % 6) {
    case 0: {
        const int index = AddAreaAfter(d, area);
        Require(d.areas.size() == static_cast<std::size_t>(areas) + 1, "an area added");
        Require(index == (isArea ? area + 1 : areas), "the new area after the selected one, else last");
        Require(d.areas[index].name == L"Область" && d.areas[index].axes.name == L"Область", "a new area's names");
        break;
    }
    case 1: {
        const std::wstring text = std::to_wstring(static_cast<int>(where) - 100);
        const std::optional<int> count = ParseEmptyAreaCount(text);
        Require(count.has_value() == (where >= 100 && where <= 200), "counts of 0 to 100 taken");
        if (count && areas < 200 && GetUsedAreaSpace(d) < 100) {
            AddEmptyAreasBelow(d, *count);
            Require(d.areas.size() == static_cast<std::size_t>(areas + *count), "that many empty areas");
        }
        break;
    }
    case 2:
        Require(RemoveArea(d, area) == isArea, "an area removed only where there is one");
        Require(d.areas.size() == static_cast<std::size_t>(areas - (isArea ? 1 : 0)), "one area fewer");
        break;
    case 3:
        Require((AddGraphToArea(d, area) >= 0) == isArea, "a graph added only to an area");
        Require(CountGraphs(d) == graphsBefore + (isArea ? 1 : 0), "one graph more");
        break;
    case 4: {
        const bool there = isArea && graph < graphs;
        Require(RemoveGraph(d, area, graph) == there, "a graph removed only where there is one");
        Require(CountGraphs(d) == graphsBefore - (there ? 1 : 0), "one graph fewer");
        const VGraphicsPlace next = GetPlaceAfterDelete({2, area, graph});
        Require(next.depth == 1 || (next.depth == 2 && next.graph == graph - 1), "the place before, else the area");
        break;
    }
    default: {
        const auto state = GetGraphicsMenuState(what % 4 - 1, areas > 0);
        Require(state.has_value() == (what % 4 != 3), "a menu state for the root, an area and a graph");
        break;
    }
    }
    // The dialog still shows what it showed: its writes land only in an
    // item still in its list.
    const VGraphDescription before = d;
    const bool areaWritten = model.SetAreaName(L"имя");
    const bool graphWritten = model.SetGraphName(L"имя");
    Require(!(areaWritten && graphWritten), "one item shown at a time");
    if (!areaWritten && !graphWritten)
        Require(d == before, "a write into an item that left its list changes nothing");
}

}  // namespace graphsetup_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace graphsetup_fuzz;
    fuzz_support::KeepLogSmall();
    VGraphDescription description;
    try {
        ReadGraphDescriptionBytes(description, std::string(reinterpret_cast<const char*>(data), size), L"fuzz.xml");
    } catch (const std::invalid_argument&) {
        // What was read before the malformed value is edited as it stands.
    }
    VGraphSetupModel model(std::wstring(fuzz_support::ScratchFolder().begin(), fuzz_support::ScratchFolder().end()),
                           L"", L"main");
    model.GetDescription() = description;
    ShowDescription(model);
    const int areas = static_cast<int>(model.GetDescription().areas.size());
    for (int a = 0; a < areas; ++a) {
        ShowArea(model, a);
        const int graphs = static_cast<int>(model.GetDescription().areas[a].axes.graphs.size());
        for (int g = 0; g < graphs; ++g)
            ShowGraph(model, a, g);
    }
    Require(!model.ShowArea(areas), "an area past the list is not shown");
    CheckSave(model);

    // Commands from the input's first bytes, with the last graph (else the
    // last area) shown.
    if (areas > 0 && !model.ShowGraph(areas - 1, 0))
        model.ShowArea(areas - 1);
    for (size_t i = 0; i + 1 < size && i < 32; i += 2)
        RunTreeCommand(model, data[i], data[i + 1]);
    return 0;
}
