/*
 * Backs the graph setup dialog. It turns a graph description into the values the dialog's pages
 * show, and parses and formats the margins, line widths and colour rows they edit.
 * VGraphSetupModel holds the dialog's working copy: Load reads the file, ShowArea or ShowGraph
 * picks the item the page setters edit, and Save checks and writes the copy. The setters check the
 * shown index again on every call and return false when nothing was changed.
 */
#include "uilib/graphsetup.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "baselib/exception.h"
#include "baselib/log.h"
#include "baselib/messages.h"
#include "dblib/maintenanceprompter.h"
#include "grlib/colour.h"
#include "grlib/graphkinds.h"
#include "grlib/graphparametercatalogue.h"
#include "uilib/errorreport.h"

namespace {

// The range of the margin spin controls, used to bring a stored margin into it.
constexpr int kSpinMin = 0;
constexpr int kSpinMax = 100;
const wchar_t kSaveCaption[] = L"Сохранение графика";
const wchar_t kErrorCaption[] = L"Ошибка";

// A margin as its spin control holds it: truncated toward zero, within the
// control's range (a value outside it, or no number at all, would be the
// nearest end there anyway).
int ToSpinValue(double value)
{
    // Example: 12.7 gives 12, -3 gives 0 and 150 gives 100.
    if (!(value > kSpinMin))
        return kSpinMin;
    if (value >= kSpinMax)
        return kSpinMax;
    return static_cast<int>(value);
}

// The text in ASCII, or false when any other character is in it (no number
// of the C locale holds one).
bool ToAscii(const std::wstring& text, std::string& ascii)
{
    ascii.clear();
    ascii.reserve(text.size());
    for (const wchar_t c : text) {
        // Zero is refused too, so an embedded NUL cannot cut the parsed text short.
        if (c <= 0 || c > 0x7f)
            return false;
        ascii.push_back(static_cast<char>(c));
    }
    return true;
}

// An optional "+" is allowed in front of the digits, as the reader of the
// description allows it.
const char* SkipPlus(const char* first, const char* last)
{
    // A "+" is dropped only when something follows that is not another sign. "+5" becomes "5",
    // while "+" alone, "++5" and "+-5" are left for from_chars, which accepts no leading plus and
    // refuses them.
    if (last - first > 1 && *first == '+' && first[1] != '+' && first[1] != '-')
        return first + 1;
    return first;
}

void LogOutside(const wchar_t* what, int index, std::size_t count)
{
    // Example: "Свойства графика: область 5 вне списка из 3, ничего не изменено".
    VLog::Instance().Write(VLogRecord(L"Свойства графика: " + std::wstring(what) + L" " + std::to_wstring(index) +
                                          L" вне списка из " + std::to_wstring(count) + L", ничего не изменено",
                                      VLOG_ERROR));
}

// Each entry sets one of the two members: the flag lives either on the area or on its axes.
struct AreaFlag {
    bool VGraphAreaDescription::*area;
    bool VGraphAxesDescription::*axes;
};

// An entry's position in this table is the flag index the page uses: 0 is the frame, 1 the name,
// and the axes flags follow.
const AreaFlag kAreaFlags[kAreaFlagCount] = {
    {&VGraphAreaDescription::showFrame, nullptr},
    {&VGraphAreaDescription::showName, nullptr},
    {nullptr, &VGraphAxesDescription::showXLines},
    {nullptr, &VGraphAxesDescription::showXCoord},
    {nullptr, &VGraphAxesDescription::showYLines},
    {nullptr, &VGraphAxesDescription::showYCoord},
    {nullptr, &VGraphAxesDescription::showXScale},
    {nullptr, &VGraphAxesDescription::showYScale},
    {nullptr, &VGraphAxesDescription::showYLegend},
    {nullptr, &VGraphAxesDescription::showLocator},
};

bool& FlagOf(VGraphAreaDescription& area, int index)
{
    // The index is not checked here; the member SetAreaFlag checks it, and GetAreaPageValues
    // passes only 0 to kAreaFlagCount - 1.
    const AreaFlag& flag = kAreaFlags[index];
    return flag.area != nullptr ? area.*flag.area : area.axes.*flag.axes;
}

// The edit applied to the shown area or graph; false, nothing changed, when
// none is shown or its index has left its list.
template <class Edit>
bool EditArea(VGraphSetupModel& model, Edit edit)
{
    VGraphAreaDescription* area = model.GetShownArea();
    if (area == nullptr)
        return false;
    edit(*area);
    return true;
}

template <class Edit>
bool EditGraph(VGraphSetupModel& model, Edit edit)
{
    VStaticGraphDescription* graph = model.GetShownGraph();
    if (graph == nullptr)
        return false;
    edit(*graph);
    return true;
}

constexpr uint32_t Opaque(uint32_t red, uint32_t green, uint32_t blue)
{
    // Packs red, green and blue into the upper three bytes and full opacity into the lowest, so
    // Opaque(51, 51, 255) is 0x3333ffff.
    return red << 24 | green << 16 | blue << 8 | 0xffu;
}

}  // namespace

// ---- page values ------------------------------------------------------------

VDescriptionPageValues GetDescriptionPageValues(const VGraphDescription& description)
{
    VDescriptionPageValues values;
    values.name = description.name;
    values.group = description.group;
    // Margins become whole spin values in the order left, top, right, bottom, the same order
    // SetMargin uses.
    values.margins = {ToSpinValue(description.leftMargin), ToSpinValue(description.topMargin),
                      ToSpinValue(description.rightMargin), ToSpinValue(description.bottomMargin)};
    // Only the stored value 1 selects the file, the section or the ride date; any other value
    // shows the other choice.
    values.aprinfoSource = description.aprinfoSource == 1 ? kAprinfoFromFile : kAprinfoFromDatabase;
    values.scaleX = description.scaleX;
    values.trackBounds = description.abscoordMargins == 1 ? kBoundsBySection : kBoundsByMeasurements;
    values.dateMode = description.actualDate == 1 ? kDateOfRide : kDateToday;
    return values;
}

bool GetAreaFlag(const VGraphAreaDescription& area, int index)
{
    // The const_cast is only used for reading, because FlagOf returns a reference into a non-const
    // area.
    return FlagOf(const_cast<VGraphAreaDescription&>(area), index);
}

void SetAreaFlag(VGraphAreaDescription& area, int index, bool value) { FlagOf(area, index) = value; }

VAreaControlStates GetAreaControlStates(bool limitsMode, bool minAuto, bool maxAuto)
{
    // The first three follow limits mode, and the min and max parts only while their auto boxes
    // are clear. The last is the reverse of limits mode.
    return {limitsMode, limitsMode && !minAuto, limitsMode && !maxAuto, !limitsMode};
}

VAreaPageValues GetAreaPageValues(const VGraphAreaDescription& area)
{
    const VGraphAxesDescription& axes = area.axes;
    VAreaPageValues values;
    values.name = area.name;
    values.relSize = area.relSize;
    values.relPos = area.relPos;
    values.legendY = axes.legendY;
    values.relative = axes.relative;
    // The text "auto" marks an automatic limit, and then the page's limit text is left at its
    // default.
    values.minAuto = axes.minY == L"auto";
    if (!values.minAuto)
        values.minY = axes.minY;
    values.maxAuto = axes.maxY == L"auto";
    if (!values.maxAuto)
        values.maxY = axes.maxY;
    values.limitsMode = axes.scaleMethod == kLimitsScaleMethod;
    values.availScaleY = axes.availScaleY;
    values.scaleY = axes.scaleY;
    for (int i = 0; i < kAreaFlagCount; ++i)
        values.flags[i] = GetAreaFlag(area, i);
    return values;
}

bool TakeFirstColour(std::wstring& text, uint32_t& colour, int& alpha)
{
    if (text.empty())
        return false;
    // Takes the text up to the first ";", then erases it together with the separator. Example:
    // "0x112233ff;0x445566ff" parses the first colour and leaves "0x445566ff". The last colour
    // leaves the text empty, and the next call returns false.
    const std::size_t end = text.find(L';');
    colour = ParseColour(text.substr(0, end));
    alpha = static_cast<int>(GetAlpha(colour));
    text.erase(0, end == std::wstring::npos ? text.size() : end + 1);
    return true;
}

VColourRow ReadColourRow(std::wstring text, int alpha)
{
    VColourRow row;
    row.alpha = alpha;
    // Each parsed colour overwrites row.alpha, so the last colour in the text decides the row's
    // alpha; the given alpha stays only for an empty text. Slots left without a colour get white.
    for (uint32_t& colour : row.colours) {
        if (!TakeFirstColour(text, colour, row.alpha))
            colour = kPickerWhite;
    }
    return row;
}

std::wstring FormatColourRow(const VColourPickers& colours, int alpha)
{
    // One alpha, clamped to 0 to 255, is written for every colour; the colours' own alpha bytes
    // are not used.
    const unsigned opacity = static_cast<unsigned>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    std::wstring text;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        char item[16];
        std::snprintf(item, sizeof item, "0x%02x%02x%02x%02x", GetRed(colours[i]), GetGreen(colours[i]),
                      GetBlue(colours[i]), opacity);
        if (i > 0)
            text += L';';
        // Each item is "0x" and eight hex digits, ten characters. Example: red 51, green 51 and
        // blue 255 with alpha 128 give "0x3333ff80".
        text.append(item, item + 10);
    }
    return text;
}

void ShiftColourRow(VColourPickers& colours)
{
    const uint32_t last = colours.back();
    // Rotates the row one place to the right, moving the last colour to the front: [a, b, c]
    // becomes [c, a, b].
    for (std::size_t i = colours.size() - 1; i > 0; --i)
        colours[i] = colours[i - 1];
    colours.front() = last;
}

VColourPickers GetDialogLinePalette()
{
    return {Opaque(51, 51, 255),  Opaque(51, 255, 51),  Opaque(255, 0, 255),  Opaque(153, 153, 0),
            Opaque(51, 153, 204), Opaque(153, 51, 102), Opaque(255, 204, 51), Opaque(51, 153, 51),
            Opaque(51, 255, 255), Opaque(0, 0, 0)};
}

VColourPickers GetWhiteColourRow()
{
    VColourPickers row;
    row.fill(kPickerWhite);
    return row;
}

VGraphPageValues GetGraphPageValues(const VStaticGraphDescription& graph, int lineAlpha, int fillAlpha)
{
    VGraphPageValues values;
    // 15 stands for clipping on; SetClip writes 15 or 12, and any other value reads as off.
    values.clip = graph.clip == 15;
    values.showLegend = graph.showLegend;
    values.showLabels = graph.showLabels;
    values.trackMouse = graph.trackMouse;
    values.name = graph.name;
    values.legend = graph.legend;
    values.width = FormatLineWidth(graph.width);
    values.typeName = VGraphKindTable::Instance().GetName(graph.type);
    values.catalogueName = GetGraphParameterCatalogue().FindName(graph.dataType);
    // Catalogue mode is chosen when the expression is a name found in the parameter catalogue; the
    // expression text is filled in either way.
    values.catalogueMode = !values.catalogueName.empty();
    values.expression = graph.dataType;
    values.line = ReadColourRow(graph.coloursText, lineAlpha);
    values.fill = ReadColourRow(graph.fillColoursText, fillAlpha);
    return values;
}

std::wstring FormatLineWidth(double width)
{
    // Wide enough for the largest double written out in full.
    char text[std::numeric_limits<double>::max_exponent10 + 32];
    // Two decimals, so 1.5 becomes "1.50"; the characters are then widened one by one into the
    // result.
    std::snprintf(text, sizeof text, "%0.2f", width);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

bool ParseLineWidth(const std::wstring& text, double& width)
{
    std::string ascii;
    if (!ToAscii(text, ascii) || ascii.empty())
        return false;
    const char* last = ascii.data() + ascii.size();
    const char* first = SkipPlus(ascii.data(), last);
    double value = 0;
    // from_chars skips no white space and must consume the whole text, so "1.5mm" and " 1" fail.
    // Infinity, NaN and negative values are refused afterwards; "-0" passes as zero.
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value) || value < 0)
        return false;
    width = value;
    return true;
}

bool ParseSpinText(const std::wstring& text, int& value)
{
    std::string ascii;
    if (!ToAscii(text, ascii) || ascii.empty())
        return false;
    const char* last = ascii.data() + ascii.size();
    const char* first = SkipPlus(ascii.data(), last);
    int number = 0;
    // A number outside int's range fails with result_out_of_range; the spin range of 0 to 100 is
    // not applied here.
    const auto [end, ec] = std::from_chars(first, last, number);
    if (ec != std::errc() || end != last)
        return false;
    value = number;
    return true;
}

// ---- "ОК" -------------------------------------------------------------------

std::wstring CheckAreaPlacement(const VGraphDescription& description)
{
    // Only the last area is tested, and the sum is taken in long long so it cannot overflow.
    // Example: relPos 80 and relSize 30 end at 110 and return the message; an empty result accepts
    // the placement.
    if (description.areas.empty())
        return {};
    const VGraphAreaDescription& last = description.areas.back();
    if (static_cast<long long>(last.relPos) + last.relSize <= 100)
        return {};
    return L"Некорректно задан относительный размер или положение области:\nОбласть не должна выходить за границы";
}

bool MakeNewGraphPath(const std::wstring& folder, const std::wstring& name, std::wstring& path)
{
    if (name.empty())
        return false;
    std::wstring fileName = name;
    // The name is turned into a valid file name in place, then ".xml" is added and the file is
    // placed in the given folder.
    MakeValidFileName(fileName);
    path = VFileName(folder, fileName + L".xml").GetPath();
    return true;
}

std::wstring MakeGraphSaveFailedText(const std::wstring& path, const std::wstring& writerError)
{
    // The writer's text names the file too; only its reason is added.
    const std::wstring named = L"Не удалось сохранить файл " + path + L": ";
    // Example: for the writer's text "Не удалось сохранить файл P: <reason>" and the path P, only
    // "<reason>" is kept. A text that starts differently is kept whole, and an empty one leaves
    // the plain message.
    const std::wstring reason =
        writerError.compare(0, named.size(), named) == 0 ? writerError.substr(named.size()) : writerError;
    return reason.empty() ? MakeSaveFailedMessage(path) : MakeSaveFailedMessage(path) + L"\n" + reason;
}

// ---- the dialog's copy of the description -----------------------------------

VGraphSetupModel::VGraphSetupModel(const std::wstring& folder, const std::wstring& file, const std::wstring& filter)
    : folder_(folder), file_(file.c_str())
{
    // A model without a file starts a new description named "График", with no group and with the
    // filter passed in.
    if (file_.IsEmpty()) {
        description_.name = L"График";
        description_.group.clear();
        description_.filter = filter;
    }
}

void VGraphSetupModel::Load()
{
    if (file_.IsEmpty())
        return;
    try {
        // A false result from the reader and any exception both mark the copy as read with errors,
        // so Save asks before replacing the file.
        readWithErrors_ = !ReadGraphDescription(description_, file_.GetPath());
    } catch (const VException& error) {
        readWithErrors_ = true;
        ReportException(error);
    } catch (const std::exception& error) {
        readWithErrors_ = true;
        ReportStdException(error);
    }
}

bool VGraphSetupModel::ShowArea(int area)
{
    // An out-of-range index is logged and leaves the shown item unchanged.
    if (area < 0 || static_cast<std::size_t>(area) >= description_.areas.size()) {
        LogOutside(L"область", area, description_.areas.size());
        return false;
    }
    shown_ = Shown::Area;
    // selectedGraph_ keeps its old value; only Shown::Graph uses it.
    selectedArea_ = area;
    return true;
}

bool VGraphSetupModel::ShowGraph(int area, int graph)
{
    if (area < 0 || static_cast<std::size_t>(area) >= description_.areas.size()) {
        LogOutside(L"область", area, description_.areas.size());
        return false;
    }
    const auto& graphs = description_.areas[static_cast<std::size_t>(area)].axes.graphs;
    if (graph < 0 || static_cast<std::size_t>(graph) >= graphs.size()) {
        LogOutside(L"график", graph, graphs.size());
        return false;
    }
    shown_ = Shown::Graph;
    selectedArea_ = area;
    selectedGraph_ = graph;
    return true;
}

VGraphAreaDescription* VGraphSetupModel::GetShownArea()
{
    if (shown_ != Shown::Area)
        return nullptr;
    // Checked again on every access because areas may have been removed since ShowArea; no
    // negative index is ever stored, so the unsigned test is enough.
    if (static_cast<std::size_t>(selectedArea_) >= description_.areas.size()) {
        LogOutside(L"область", selectedArea_, description_.areas.size());
        return nullptr;
    }
    return &description_.areas[static_cast<std::size_t>(selectedArea_)];
}

VStaticGraphDescription* VGraphSetupModel::GetShownGraph()
{
    if (shown_ != Shown::Graph)
        return nullptr;
    if (static_cast<std::size_t>(selectedArea_) >= description_.areas.size()) {
        LogOutside(L"область", selectedArea_, description_.areas.size());
        return nullptr;
    }
    auto& graphs = description_.areas[static_cast<std::size_t>(selectedArea_)].axes.graphs;
    if (static_cast<std::size_t>(selectedGraph_) >= graphs.size()) {
        LogOutside(L"график", selectedGraph_, graphs.size());
        return nullptr;
    }
    return &graphs[static_cast<std::size_t>(selectedGraph_)];
}

void VGraphSetupModel::SetMargin(int side, int millimetres)
{
    // side 0 to 3 is left, top, right and bottom; any other side is ignored.
    double* margins[] = {&description_.leftMargin, &description_.topMargin, &description_.rightMargin,
                         &description_.bottomMargin};
    if (side >= 0 && side < 4)
        *margins[side] = millimetres;
}

void VGraphSetupModel::SetAprinfoSource(const std::wstring& item)
{
    // The reverse of GetDescriptionPageValues: only the database item gives 0, and any other text
    // gives 1.
    description_.aprinfoSource = item == kAprinfoFromDatabase ? 0 : 1;
}

void VGraphSetupModel::SetTrackBounds(const std::wstring& item)
{
    description_.abscoordMargins = item == kBoundsByMeasurements ? 0 : 1;
}

void VGraphSetupModel::SetDateMode(const std::wstring& item) { description_.actualDate = item == kDateToday ? 0 : 1; }

bool VGraphSetupModel::SetAreaName(const std::wstring& text)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) {
        area.name = text;
        // The axes get the same name, as MakeNewGraphArea gives both.
        area.axes.name = text;
    });
}

bool VGraphSetupModel::SetRelSize(int percent)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.relSize = percent; });
}

bool VGraphSetupModel::SetRelPos(int percent)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.relPos = percent; });
}

bool VGraphSetupModel::SetYLegend(const std::wstring& text)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.legendY = text; });
}

bool VGraphSetupModel::SetRelative(bool value)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.relative = value; });
}

bool VGraphSetupModel::SelectLimitsMode()
{
    return EditArea(*this, [](VGraphAreaDescription& area) { area.axes.scaleMethod = kLimitsScaleMethod; });
}

bool VGraphSetupModel::SelectScaleMode()
{
    return EditArea(*this, [](VGraphAreaDescription& area) { area.axes.scaleMethod = kFixedScaleMethod; });
}

bool VGraphSetupModel::SetMinAuto(bool automatic, const std::wstring& fieldText)
{
    // Clearing auto writes the field's current text, so the limit becomes what the field shows.
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.minY = automatic ? L"auto" : fieldText; });
}

bool VGraphSetupModel::SetMaxAuto(bool automatic, const std::wstring& fieldText)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.maxY = automatic ? L"auto" : fieldText; });
}

bool VGraphSetupModel::SetMin(const std::wstring& text)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.minY = text; });
}

bool VGraphSetupModel::SetMax(const std::wstring& text)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.maxY = text; });
}

bool VGraphSetupModel::SetAvailableScales(const std::wstring& text)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.availScaleY = text; });
}

bool VGraphSetupModel::SetScale(const std::wstring& text)
{
    return EditArea(*this, [&](VGraphAreaDescription& area) { area.axes.scaleY = text; });
}

bool VGraphSetupModel::SetAreaFlag(int index, bool value)
{
    // Checked here because FlagOf indexes its table unchecked; the :: picks the free SetAreaFlag,
    // which this member hides.
    if (index < 0 || index >= kAreaFlagCount)
        return false;
    return EditArea(*this, [&](VGraphAreaDescription& area) { ::SetAreaFlag(area, index, value); });
}

bool VGraphSetupModel::SetGraphName(const std::wstring& text)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.name = text; });
}

bool VGraphSetupModel::SetGraphLegend(const std::wstring& text)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.legend = text; });
}

bool VGraphSetupModel::SetExpression(const std::wstring& text)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.dataType = text; });
}

bool VGraphSetupModel::SetGraphType(const std::wstring& name)
{
    // The graph stores the code the kind table gives for the chosen name.
    return EditGraph(*this,
                     [&](VStaticGraphDescription& graph) { graph.type = VGraphKindTable::Instance().GetCode(name); });
}

bool VGraphSetupModel::SetClip(bool value)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.clip = value ? 15 : 12; });
}

bool VGraphSetupModel::SetShowGraphLegend(bool value)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.showLegend = value; });
}

bool VGraphSetupModel::SetShowLabels(bool value)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.showLabels = value; });
}

bool VGraphSetupModel::SetTrackMouse(bool value)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) { graph.trackMouse = value; });
}

bool VGraphSetupModel::SetLineColours(const std::wstring& text)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) {
        // Both the parsed palette and its text are stored, and the page reads the text back
        // through ReadColourRow.
        graph.colours = ParsePalette(text);
        graph.coloursText = text;
    });
}

bool VGraphSetupModel::SetFillColours(const std::wstring& text)
{
    return EditGraph(*this, [&](VStaticGraphDescription& graph) {
        graph.fillColours = ParsePalette(text);
        graph.fillColoursText = text;
    });
}

bool VGraphSetupModel::SetLineWidth(const std::wstring& text)
{
    double width = 0;
    // The text is parsed before the shown graph is fetched, so invalid text changes nothing and
    // returns false whether or not a graph is shown.
    if (!ParseLineWidth(text, width))
        return false;
    VStaticGraphDescription* graph = GetShownGraph();
    if (graph == nullptr)
        return false;
    graph->width = width;
    return true;
}

bool VGraphSetupModel::Save(VMaintenancePrompter& prompter)
{
    // The checks run in order: area placement, the read-with-errors question, the path, then
    // writing. Any refusal returns false with nothing written.
    const std::wstring placement = CheckAreaPlacement(description_);
    if (!placement.empty()) {
        prompter.ShowMessage(kErrorCaption, placement, VPromptIcon::Error);
        return false;
    }
    if (readWithErrors_ &&
        !prompter.AskYesNo(kSaveCaption, L"Файл графика прочитан с ошибками. Заменить его?", true))
        return false;
    std::wstring path;
    if (file_.IsEmpty()) {
        if (!MakeNewGraphPath(folder_, description_.name, path)) {
            prompter.ShowMessage(kErrorCaption, L"Необходимо ввести имя варианта", VPromptIcon::Error);
            return false;
        }
        // An existing file of that name is replaced only after the question is answered yes.
        if (FileExists(VFileName(path)) &&
            !prompter.AskYesNo(kSaveCaption, L"График с заданным именем уже существует. Заменить?", false))
            return false;
    } else {
        path = file_.GetPath();
    }
    std::wstring error;
    if (!WriteGraphDescription(description_, path, &error)) {
        prompter.ShowMessage(kErrorCaption, MakeGraphSaveFailedText(path, error), VPromptIcon::Error);
        return false;
    }
    // After a save the model is bound to the written path, so later saves of a new description
    // write the same file without asking again.
    file_ = VFileName(path);
    readWithErrors_ = false;
    return true;
}
