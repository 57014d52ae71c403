#pragma once

// The decisions of the graph setup dialog (VGraphSetupDialog,
// graphsetupdialog.h) kept apart from its window, so that tests and the fuzz
// target run them without a display: what each page shows of a description,
// the colour rows of a graph, the scale and data-source modes of the pages,
// every write a control makes into the description, and what "ОК" checks,
// names, asks and writes. No wx header here: the window only moves these
// values to and from its controls.
//
// Errors: a write into an area or a graph whose index is outside its list
// is logged and changes nothing (false); nothing here throws but the
// reader's conversion error, which Load reports itself.

#include <array>
#include <cstdint>
#include <string>

#include "baselib/filename.h"
#include "grlib/graphdescription.h"

class VMaintenancePrompter;

// Items of the description page's combo boxes.
inline constexpr const wchar_t* kAprinfoFromDatabase = L"База данных";
inline constexpr const wchar_t* kAprinfoFromFile = L"Файл";
inline constexpr const wchar_t* kBoundsByMeasurements = L"По измерениям";
inline constexpr const wchar_t* kBoundsBySection = L"По выбранному участку";
inline constexpr const wchar_t* kDateToday = L"Текущая";
inline constexpr const wchar_t* kDateOfRide = L"Дата поездки";
// The axes' scale methods the two radio buttons of the area page stand for.
inline constexpr const wchar_t* kLimitsScaleMethod = L"Предельные значения";
inline constexpr const wchar_t* kFixedScaleMethod = L"Масштаб";

// ---- page values ------------------------------------------------------------

// The description main page; the margins are whole millimetres (truncated
// toward zero) within the spin controls' range 0 to 100.
struct VDescriptionPageValues {
    std::wstring name;
    std::wstring group;
    std::array<int, 4> margins{};  // left, top, right, bottom
    std::wstring aprinfoSource;
    std::wstring scaleX;
    std::wstring trackBounds;
    std::wstring dateMode;

    bool operator==(const VDescriptionPageValues&) const = default;
};
VDescriptionPageValues GetDescriptionPageValues(const VGraphDescription& description);

// The ten check boxes of the area additional page in their order: show
// frame, show name (the area's), then the axes' x lines, x coordinates,
// y lines, y coordinates, x scale, y scale, y legend, locator.
inline constexpr int kAreaFlagCount = 10;
bool GetAreaFlag(const VGraphAreaDescription& area, int index);
void SetAreaFlag(VGraphAreaDescription& area, int index, bool value);

// Which controls of the area page take input: the limits labels and the two
// "Автоматически" boxes, each limit field, and the scale labels, the two
// scale fields and "Смещать при выходе за границы".
struct VAreaControlStates {
    bool limits = false;
    bool minField = false;
    bool maxField = false;
    bool scales = false;

    bool operator==(const VAreaControlStates&) const = default;
};
// A limit field takes input in the limits mode unless its limit is
// automatic; the scale controls only in the scale mode.
VAreaControlStates GetAreaControlStates(bool limitsMode, bool minAuto, bool maxAuto);

// The area pages. An automatic limit ("auto") shows a checked box and an
// empty field.
struct VAreaPageValues {
    std::wstring name;
    int relSize = 0;
    int relPos = 0;
    std::wstring legendY;
    bool relative = false;
    bool minAuto = false;
    std::wstring minY;
    bool maxAuto = false;
    std::wstring maxY;
    bool limitsMode = false;
    std::wstring availScaleY;
    std::wstring scaleY;
    std::array<bool, kAreaFlagCount> flags{};

    VAreaControlStates States() const { return GetAreaControlStates(limitsMode, minAuto, maxAuto); }
    bool operator==(const VAreaPageValues&) const = default;
};
VAreaPageValues GetAreaPageValues(const VGraphAreaDescription& area);

// One row of colour pickers with its transparency slider. The pickers show
// 0xRRGGBBAA colours; the slider's value (0 to 255) is the alpha every
// colour the row writes gets.
inline constexpr int kColourRowSize = 10;
inline constexpr uint32_t kPickerWhite = 0xffffffffu;
using VColourPickers = std::array<uint32_t, kColourRowSize>;
struct VColourRow {
    VColourPickers colours{};
    int alpha = 255;

    bool operator==(const VColourRow&) const = default;
};

// One picker's share of a colour list: false, the text untouched, when it is
// empty (the picker shows white and the slider keeps its value); else the
// colour of the text before the first ";" (unreadable: 0) goes to `colour`,
// its alpha to `alpha`, and the item with its ";" leaves the text.
bool TakeFirstColour(std::wstring& text, uint32_t& colour, int& alpha);
// The ten pickers filled in order from a colour list, the slider starting
// at `alpha`: a shorter list leaves the rest white, a longer one gives its
// first ten, the slider ends at the alpha of the last colour read.
VColourRow ReadColourRow(std::wstring text, int alpha);
// The list a row writes: each picker's red, green and blue with the
// slider's alpha as "0x%02x%02x%02x%02x", joined by ";".
std::wstring FormatColourRow(const VColourPickers& colours, int alpha);
// The tenth colour first, the others one place on.
void ShiftColourRow(VColourPickers& colours);
// The line row's "Цвет по умолчанию": the dialog's own ten colours, opaque.
VColourPickers GetDialogLinePalette();
// The fill row's "Цвет по умолчанию": ten times opaque white.
VColourPickers GetWhiteColourRow();

// The graph pages. The width is shown with two decimals; the type by its
// display name (empty for a code not in the table); the data source by the
// catalogue's name of the expression, or, when it has none, in the edit mode.
struct VGraphPageValues {
    bool clip = false;
    bool showLegend = false;
    bool showLabels = false;
    bool trackMouse = false;
    std::wstring name;
    std::wstring legend;
    std::wstring width;
    std::wstring typeName;
    bool catalogueMode = false;
    std::wstring catalogueName;
    std::wstring expression;
    VColourRow line;
    VColourRow fill;

    bool operator==(const VGraphPageValues&) const = default;
};
// The sliders start at the values they hold.
VGraphPageValues GetGraphPageValues(const VStaticGraphDescription& graph, int lineAlpha, int fillAlpha);

// A line width as the page shows it: "%0.2f" in the C locale.
std::wstring FormatLineWidth(double width);
// A typed width: the whole text a number in the C locale, finite and not
// negative; false for anything else ("nan", "inf", "-1", "1,5", "").
bool ParseLineWidth(const std::wstring& text, double& width);
// A spin control's text as the whole number it stands for; false when the
// text is no integer.
bool ParseSpinText(const std::wstring& text, int& value);

// ---- "ОК" -------------------------------------------------------------------

// The message when the last area reaches past the page's end (position plus
// size above 100); empty when it does not or there is no area. The areas
// before the last are not checked.
std::wstring CheckAreaPlacement(const VGraphDescription& description);
// The file of a new description: its name made a valid file name, with
// ".xml", in the folder. False, and nothing set, for an empty name.
bool MakeNewGraphPath(const std::wstring& folder, const std::wstring& name, std::wstring& path);
// The box text of a failed write: the save-failed message of the path and,
// on its own line, the writer's reason.
std::wstring MakeGraphSaveFailedText(const std::wstring& path, const std::wstring& writerError);

// ---- the dialog's copy of the description -----------------------------------

// The description the dialog edits, where it is saved, and which item its
// pages show. The window writes through the setters below exactly what its
// controls hold; they change the shown area or graph only.
class VGraphSetupModel {
public:
    enum class Shown { Description, Area, Graph };

    // A new description (an empty file) or one to read from the file.
    // `filter` is the new description's; a file's description keeps its
    // own.
    VGraphSetupModel(const std::wstring& folder, const std::wstring& file, const std::wstring& filter);

    // Reads the file over the defaults (the constructor does not). A
    // conversion error of the reader is reported (log and box "Ошибка"),
    // and the description keeps what was read before it. A file that could
    // not be read, or read only in part, is remembered: "ОК" then asks
    // before it is written over.
    void Load();

    VGraphDescription& GetDescription() { return description_; }
    const VGraphDescription& GetDescription() const { return description_; }
    const VFileName& GetFile() const { return file_; }
    const std::wstring& GetFolder() const { return folder_; }
    bool WasReadWithErrors() const { return readWithErrors_; }

    Shown GetShown() const { return shown_; }
    int GetSelectedArea() const { return selectedArea_; }
    int GetSelectedGraph() const { return selectedGraph_; }
    // The pages now stand for the description, an area, or a graph of an
    // area. False, with a log record and nothing changed, for an index
    // outside its list.
    void ShowDescription() { shown_ = Shown::Description; }
    bool ShowArea(int area);
    bool ShowGraph(int area, int graph);
    // The item the shown pages stand for; null when its index has left its
    // list (the tree removed it) — logged.
    VGraphAreaDescription* GetShownArea();
    VStaticGraphDescription* GetShownGraph();

    // The description page.
    void SetName(const std::wstring& text) { description_.name = text; }
    void SetGroup(const std::wstring& text) { description_.group = text; }
    // 0 left, 1 top, 2 right, 3 bottom.
    void SetMargin(int side, int millimetres);
    // The chosen item's text: 0 for "База данных", else 1.
    void SetAprinfoSource(const std::wstring& item);
    void SetScaleX(const std::wstring& text) { description_.scaleX = text; }
    // 0 for "По измерениям", else 1.
    void SetTrackBounds(const std::wstring& item);
    // 0 for "Текущая", else 1.
    void SetDateMode(const std::wstring& item);

    // The area pages; false when no area is shown.
    bool SetAreaName(const std::wstring& text);  // the axes' name too
    bool SetRelSize(int percent);
    bool SetRelPos(int percent);
    bool SetYLegend(const std::wstring& text);
    bool SetRelative(bool value);
    bool SelectLimitsMode();
    bool SelectScaleMode();
    // An automatic limit is "auto"; cleared, the limit is the field's text.
    bool SetMinAuto(bool automatic, const std::wstring& fieldText);
    bool SetMaxAuto(bool automatic, const std::wstring& fieldText);
    bool SetMin(const std::wstring& text);
    bool SetMax(const std::wstring& text);
    bool SetAvailableScales(const std::wstring& text);
    bool SetScale(const std::wstring& text);
    bool SetAreaFlag(int index, bool value);

    // The graph pages; false when no graph is shown or the value is refused.
    bool SetGraphName(const std::wstring& text);
    bool SetGraphLegend(const std::wstring& text);
    bool SetExpression(const std::wstring& text);
    // Ignored (false) unless ParseLineWidth reads it.
    bool SetLineWidth(const std::wstring& text);
    // The code of the display name; the empty code for a name not in the
    // kind table.
    bool SetGraphType(const std::wstring& name);
    // 15 (all four sides) when checked, else 12.
    bool SetClip(bool value);
    bool SetShowGraphLegend(bool value);
    bool SetShowLabels(bool value);
    bool SetTrackMouse(bool value);
    // The colour text and the palette parsed from it.
    bool SetLineColours(const std::wstring& text);
    bool SetFillColours(const std::wstring& text);

    // What "ОК" does, asking through the prompter: the last area must lie
    // on the page ("Ошибка"); a description read with errors is written
    // over its file only when the operator agrees; a new description needs
    // a name and is written as MakeNewGraphPath says, over an existing file
    // only when the operator agrees; an existing one goes back to the file
    // it came from. True when the file was written: the file is then the
    // one written. False when anything stopped it: nothing written (the old
    // file whole), a new description still without its file.
    bool Save(VMaintenancePrompter& prompter);

private:
    VGraphDescription description_;
    std::wstring folder_;
    VFileName file_;
    bool readWithErrors_ = false;
    Shown shown_ = Shown::Description;
    int selectedArea_ = 0;
    int selectedGraph_ = 0;
};
