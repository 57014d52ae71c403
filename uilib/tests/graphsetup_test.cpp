// The graph setup dialog's decisions without its window: what the pages
// show, the colour rows, the modes, the writes of the controls and "ОК".
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "baselib/encoding.h"
#include "baselib/log.h"
#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "dblib/testing/scriptedprompter.h"
#include "grlib/graphparametercatalogue.h"
#include "uilib/graphsetup.h"

namespace graphsetup_test {

using testing_support::LogCapture;
using testing_support::ReadBytes;
using testing_support::ScriptedPrompter;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// A description of two areas, the second with two graphs.
VGraphDescription TwoAreas()
{
    // The first area is at 0 and the second at 50, each of size 50, so the last one ends exactly
    // at 100. Only area 1 gets graphs.
    VGraphDescription description;
    description.name = L"Геометрия";
    for (const wchar_t* name : {L"ШК", L"Уровень"}) {
        VGraphAreaDescription area;
        area.name = name;
        area.relSize = 50;
        area.relPos = description.areas.empty() ? 0 : 50;
        description.areas.push_back(area);
    }
    for (const wchar_t* name : {L"Левый", L"Правый"}) {
        VStaticGraphDescription graph;
        graph.name = name;
        description.areas[1].axes.graphs.push_back(graph);
    }
    return description;
}

// A model over a file holding the description.
struct FileFixture {
    // dir, path and model are declared in this order because each later one is initialised from
    // dir.
    TempDir dir;
    std::wstring path = dir.wfile(L"g.xml");
    // The model is opened on the folder, the file's path and a filter text.
    VGraphSetupModel model{dir.wpath(), path, L"ignored"};

    explicit FileFixture(const VGraphDescription& description)
    {
        // The file is written before Load so the model reads it. EXPECT lets the test go on if the
        // write fails.
        EXPECT_TRUE(WriteGraphDescription(description, path));
        model.Load();
    }
    explicit FileFixture(const std::string& bytes)
    {
        // Raw bytes let a test feed files that are malformed or fail to convert.
        WriteBytes(WStringToUtf8(path), bytes);
        model.Load();
    }
    std::string Bytes() const { return ReadBytes(WStringToUtf8(path)); }
};

TEST(GraphSetupDescriptionPage, NewDescriptionShowsItsDefaults)
{
    // An empty path makes a new description with no file; the filter comes from the constructor.
    const VGraphSetupModel model(L"/nowhere", L"", L"main;office");
    EXPECT_TRUE(model.GetFile().IsEmpty());
    EXPECT_EQ(model.GetDescription().filter, L"main;office");
    EXPECT_TRUE(model.GetDescription().areas.empty());
    // The defaults expected on the description page: a name, an empty group, margins 15, 10, 0 and
    // 0, the first source item, scale "100", and the bounds and date items.
    const VDescriptionPageValues expected{L"График", L"", {15, 10, 0, 0}, L"База данных",
                                          L"100",   L"По измерениям", L"Дата поездки"};
    EXPECT_EQ(GetDescriptionPageValues(model.GetDescription()), expected);
    EXPECT_EQ(model.GetShown(), VGraphSetupModel::Shown::Description);
}

// Margins are whole millimetres within the spin's range; each combo box
// shows its second item only for the value 1.
TEST(GraphSetupDescriptionPage, MarginsAndChoices)
{
    VGraphDescription description;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    description.leftMargin = 15.99;
    description.topMargin = -0.5;
    description.rightMargin = 100.5;
    description.bottomMargin = nan;
    // Margins are truncated toward zero and clamped to 0..100, with NaN giving 0. 15.99 gives 15,
    // -0.5 gives 0, 100.5 gives 100, 1e300 gives 100, 99.99 gives 99, 0.99 gives 0 and -1e300
    // gives 0.
    EXPECT_EQ(GetDescriptionPageValues(description).margins, (std::array<int, 4>{15, 0, 100, 0}));
    description.leftMargin = 1e300;
    description.topMargin = 99.99;
    description.rightMargin = 0.99;
    description.bottomMargin = -1e300;
    EXPECT_EQ(GetDescriptionPageValues(description).margins, (std::array<int, 4>{100, 99, 0, 0}));

    struct Case {
        int value;
        const wchar_t* source;
        const wchar_t* bounds;
        const wchar_t* date;
    };
    const Case cases[] = {{1, L"Файл", L"По выбранному участку", L"Дата поездки"},
                          {0, L"База данных", L"По измерениям", L"Текущая"},
                          {2, L"База данных", L"По измерениям", L"Текущая"},
                          {-1, L"База данных", L"По измерениям", L"Текущая"}};
    for (const Case& c : cases) {
        // The chained assignment sets all three fields to the case's value. Only 1 selects each
        // box's second item; 0, 2 and -1 all show the first.
        description.aprinfoSource = description.abscoordMargins = description.actualDate = c.value;
        const VDescriptionPageValues values = GetDescriptionPageValues(description);
        EXPECT_EQ(values.aprinfoSource, c.source) << c.value;
        EXPECT_EQ(values.trackBounds, c.bounds) << c.value;
        EXPECT_EQ(values.dateMode, c.date) << c.value;
    }
}

TEST(GraphSetupDescriptionPage, WritesOfTheControls)
{
    VGraphSetupModel model(L"/nowhere", L"", L"main");
    model.SetName(L"Кривые");
    model.SetGroup(L"Путь");
    model.SetScaleX(L"200");
    // Sides 0 to 3 are left, top, right and bottom, each set to 20+side. Sides 4 and -1 are
    // ignored, so the margins stay 20 to 23.
    for (int side = 0; side < 4; ++side)
        model.SetMargin(side, 20 + side);
    model.SetMargin(4, 99);
    model.SetMargin(-1, 99);
    const VGraphDescription& d = model.GetDescription();
    EXPECT_EQ(d.name, L"Кривые");
    EXPECT_EQ(d.group, L"Путь");
    EXPECT_EQ(d.scaleX, L"200");
    EXPECT_EQ((std::array<double, 4>{d.leftMargin, d.topMargin, d.rightMargin, d.bottomMargin}),
              (std::array<double, 4>{20, 21, 22, 23}));

    struct Case {
        const wchar_t* item;
        int source;
        int bounds;
        int date;
    };
    // Only the first item of each box gives 0; any other text 1.
    const Case cases[] = {{L"База данных", 0, 1, 1},
                          {L"Файл", 1, 1, 1},
                          {L"По измерениям", 1, 0, 1},
                          {L"Текущая", 1, 1, 0},
                          {L"", 1, 1, 1}};
    // Every setter gets the same text. A box writes 0 only for its own first item, so "База
    // данных" gives 0 to the source alone, and an empty text gives 1 everywhere.
    for (const Case& c : cases) {
        model.SetAprinfoSource(c.item);
        model.SetTrackBounds(c.item);
        model.SetDateMode(c.item);
        EXPECT_EQ(d.aprinfoSource, c.source) << c.item;
        EXPECT_EQ(d.abscoordMargins, c.bounds) << c.item;
        EXPECT_EQ(d.actualDate, c.date) << c.item;
    }
}

TEST(GraphSetupAreaPage, ValuesAndControlStates)
{
    VGraphAreaDescription area;
    area.name = L"ШК";
    // The axes carry a different name; the page shows the area's own name.
    area.axes.name = L"другое";
    area.relSize = 40;
    area.relPos = 30;
    area.axes.legendY = L"мм";
    area.axes.minY = L"auto";
    area.axes.maxY = L"1540";
    VAreaPageValues values = GetAreaPageValues(area);
    EXPECT_EQ(values.name, L"ШК");
    EXPECT_EQ(values.relSize, 40);
    EXPECT_EQ(values.relPos, 30);
    EXPECT_EQ(values.legendY, L"мм");
    // A minimum of exactly "auto" checks the box and empties the field. The maximum's text is
    // shown as it is.
    EXPECT_TRUE(values.minAuto);
    EXPECT_EQ(values.minY, L"");
    EXPECT_FALSE(values.maxAuto);
    EXPECT_EQ(values.maxY, L"1540");
    // No scale method was set, so the default method shows the limits mode, with the default
    // available scales and scale.
    EXPECT_TRUE(values.limitsMode);
    EXPECT_EQ(values.availScaleY, L"0.1/100/0.1");
    EXPECT_EQ(values.scaleY, L"1");
    // In limits mode the first state is on and the last off. The second and third are on only for
    // a limit that is not automatic; here the minimum is automatic.
    EXPECT_EQ(values.States(), (VAreaControlStates{true, false, true, false}));

    // Only the exact texts choose: "Auto" is a value, "Масштаб" or any other
    // method the scale mode.
    area.axes.minY = L"Auto";
    area.axes.scaleMethod = L"предельные значения";
    values = GetAreaPageValues(area);
    EXPECT_FALSE(values.minAuto);
    EXPECT_EQ(values.minY, L"Auto");
    EXPECT_FALSE(values.limitsMode);
    EXPECT_EQ(values.States(), (VAreaControlStates{false, false, false, true}));

    struct Case {
        bool limits, minAuto, maxAuto;
        VAreaControlStates states;
    };
    // In limits mode the middle two states follow the two "not automatic" flags. In scale mode
    // they are off whatever the flags, and only the last state is on.
    const Case cases[] = {
        {true, false, false, {true, true, true, false}},   {true, true, false, {true, false, true, false}},
        {true, false, true, {true, true, false, false}},   {true, true, true, {true, false, false, false}},
        {false, false, false, {false, false, false, true}}, {false, true, true, {false, false, false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAreaControlStates(c.limits, c.minAuto, c.maxAuto), c.states)
            << c.limits << c.minAuto << c.maxAuto;
}

// The ten boxes of the additional page each stand for one flag, in the
// page's order.
TEST(GraphSetupAreaPage, FlagsInThePageOrder)
{
    using Area = VGraphAreaDescription;
    using Axes = VGraphAxesDescription;
    // Exactly one of the two members is set: a flag of the area itself, or one of its axes.
    struct Flag {
        bool Area::*area;
        bool Axes::*axes;
    };
    const Flag order[kAreaFlagCount] = {{&Area::showFrame, nullptr},     {&Area::showName, nullptr},
                                        {nullptr, &Axes::showXLines},    {nullptr, &Axes::showXCoord},
                                        {nullptr, &Axes::showYLines},    {nullptr, &Axes::showYCoord},
                                        {nullptr, &Axes::showXScale},    {nullptr, &Axes::showYScale},
                                        {nullptr, &Axes::showYLegend},   {nullptr, &Axes::showLocator}};
    VGraphSetupModel model(L"/nowhere", L"", L"main");
    // GetDescription gives writable access, so the test replaces the whole description.
    model.GetDescription() = TwoAreas();
    ASSERT_TRUE(model.ShowArea(1));
    for (int i = 0; i < kAreaFlagCount; ++i) {
        // Returns a reference to the flag at index i, through whichever member pointer is set.
        const auto field = [&](VGraphAreaDescription& area) -> bool& {
            return order[i].area ? area.*order[i].area : area.axes.*order[i].axes;
        };
        for (const bool value : {true, false}) {
            // That flag alone changes.
            VGraphAreaDescription expected = model.GetDescription().areas[1];
            field(expected) = value;
            EXPECT_TRUE(model.SetAreaFlag(i, value));
            EXPECT_EQ(model.GetDescription().areas[1], expected) << i;
            // The page reads the flag back at the same index.
            EXPECT_EQ(GetAreaPageValues(expected).flags[i], value) << i;
        }
    }
    // Both kAreaFlagCount and -1 are outside the flag list and are refused.
    EXPECT_FALSE(model.SetAreaFlag(kAreaFlagCount, true));
    EXPECT_FALSE(model.SetAreaFlag(-1, true));
}

// The limits mode and the automatic limits: an "auto" minimum survives the
// scale mode and back; cleared, the limit is the field's text.
TEST(GraphSetupAreaPage, ScaleModesAndAutomaticLimits)
{
    VGraphSetupModel model(L"/nowhere", L"", L"main");
    model.GetDescription() = TwoAreas();
    // A reference into the model's description. It stays valid because the areas are not resized
    // in this test.
    const VGraphAxesDescription& axes = model.GetDescription().areas[0].axes;
    ASSERT_TRUE(model.ShowArea(0));
    ASSERT_EQ(axes.minY, L"auto");
    EXPECT_TRUE(model.SelectScaleMode());
    // The scale mode writes its method text and leaves the "auto" minimum as it was.
    EXPECT_EQ(axes.scaleMethod, L"Масштаб");
    EXPECT_TRUE(model.SelectLimitsMode());
    EXPECT_EQ(axes.scaleMethod, L"Предельные значения");
    EXPECT_EQ(axes.minY, L"auto");
    EXPECT_TRUE(GetAreaPageValues(model.GetDescription().areas[0]).minAuto);

    // Clearing auto writes the field's text, and an empty text is accepted for the maximum.
    EXPECT_TRUE(model.SetMinAuto(false, L"-20"));
    EXPECT_TRUE(model.SetMaxAuto(false, L""));
    EXPECT_EQ(axes.minY, L"-20");
    EXPECT_EQ(axes.maxY, L"");
    EXPECT_TRUE(model.SetMin(L"-30"));
    EXPECT_TRUE(model.SetMax(L"30"));
    EXPECT_EQ(axes.minY, L"-30");
    EXPECT_EQ(axes.maxY, L"30");
    // Setting auto writes "auto" whatever the field holds.
    EXPECT_TRUE(model.SetMaxAuto(true, L"30"));
    EXPECT_EQ(axes.maxY, L"auto");

    EXPECT_TRUE(model.SetAreaName(L"Новая"));
    EXPECT_TRUE(model.SetRelSize(20));
    EXPECT_TRUE(model.SetRelPos(70));
    EXPECT_TRUE(model.SetYLegend(L"мм"));
    EXPECT_TRUE(model.SetRelative(true));
    EXPECT_TRUE(model.SetAvailableScales(L"1/10/1"));
    EXPECT_TRUE(model.SetScale(L"5"));
    const VGraphAreaDescription& area = model.GetDescription().areas[0];
    EXPECT_EQ(area.name, L"Новая");
    // Renaming the area renames its axes as well.
    EXPECT_EQ(area.axes.name, L"Новая");
    EXPECT_EQ(area.relSize, 20);
    EXPECT_EQ(area.relPos, 70);
    EXPECT_EQ(axes.legendY, L"мм");
    EXPECT_TRUE(axes.relative);
    EXPECT_EQ(axes.availScaleY, L"1/10/1");
    EXPECT_EQ(axes.scaleY, L"5");
    // The other area untouched.
    EXPECT_EQ(model.GetDescription().areas[1], TwoAreas().areas[1]);
}

TEST(GraphSetupColourRows, ReadFromTheList)
{
    // Three colours: seven white pickers, the slider at the last alpha read.
    VColourRow row = ReadColourRow(L"0x112233ff;0x445566c0;0x77889980", 255);
    EXPECT_EQ(row.colours[0], 0x112233ffu);
    EXPECT_EQ(row.colours[1], 0x445566c0u);
    EXPECT_EQ(row.colours[2], 0x77889980u);
    for (int i = 3; i < kColourRowSize; ++i)
        EXPECT_EQ(row.colours[i], kPickerWhite) << i;
    // The slider takes the low byte of the last colour read, 0x80 from the third.
    EXPECT_EQ(row.alpha, 0x80);

    // Empty: all white, the slider keeps its value.
    EXPECT_EQ(ReadColourRow(L"", 17), (VColourRow{GetWhiteColourRow(), 17}));
    // An unreadable or empty item is 0; a trailing ";" ends the list.
    row = ReadColourRow(L"zz;;0x0000ff40;", 255);
    // Both "zz" and the empty item read as 0. Nothing follows the trailing ';', so picker 3 stays
    // white.
    EXPECT_EQ(row.colours[0], 0u);
    EXPECT_EQ(row.colours[1], 0u);
    EXPECT_EQ(row.colours[2], 0x0000ff40u);
    EXPECT_EQ(row.colours[3], kPickerWhite);
    EXPECT_EQ(row.alpha, 0x40);

    // Twelve: the first ten.
    std::wstring twelve;
    for (int i = 1; i <= 12; ++i)
        twelve += (i > 1 ? L";" : L"") + std::wstring(L"0x0000") + (i < 10 ? L"0" : L"") + std::to_wstring(i) + L"ff";
    row = ReadColourRow(twelve, 0);
    EXPECT_EQ(row.colours[0], 0x000001ffu);
    EXPECT_EQ(row.colours[9], 0x000010ffu);
    EXPECT_EQ(row.alpha, 255);

    // One picker's share of the text.
    std::wstring text = L"0xff000080;0x00ff00ff";
    uint32_t colour = 1;
    int alpha = 0;
    // Each call takes the text up to the first ';' and drops the separator. On an empty text it
    // returns false and leaves the colour alone.
    EXPECT_TRUE(TakeFirstColour(text, colour, alpha));
    EXPECT_EQ(colour, 0xff000080u);
    EXPECT_EQ(alpha, 0x80);
    EXPECT_EQ(text, L"0x00ff00ff");
    EXPECT_TRUE(TakeFirstColour(text, colour, alpha));
    EXPECT_EQ(text, L"");
    colour = 7;
    EXPECT_FALSE(TakeFirstColour(text, colour, alpha));
    EXPECT_EQ(colour, 7u);
}

TEST(GraphSetupColourRows, WrittenWithTheSlidersAlpha)
{
    // The dialog's line palette is written with the slider's alpha of ff on every colour.
    EXPECT_EQ(FormatColourRow(GetDialogLinePalette(), 255),
              L"0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;0x339933ff;0x33ffffff;"
              L"0x000000ff");
    // The pickers' own alpha counts for nothing.
    VColourPickers colours = GetWhiteColourRow();
    colours[0] = 0x12345600;
    // The picker's own low byte 00 is replaced by the slider's 0x80; the white pickers get it too.
    EXPECT_EQ(FormatColourRow(colours, 128),
              L"0x12345680;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;"
              L"0xffffff80");
    EXPECT_EQ(FormatColourRow(colours, 0).substr(0, 10), L"0x12345600");
    // The slider value is clamped to 0..255, so 300 writes ff and -5 writes 00.
    EXPECT_EQ(FormatColourRow(colours, 300).substr(0, 10), L"0x123456ff");
    EXPECT_EQ(FormatColourRow(colours, -5).substr(0, 10), L"0x12345600");

    // What a row writes parses back to what it shows, with the slider's
    // alpha.
    const VColourPalette palette = ParsePalette(FormatColourRow(GetDialogLinePalette(), 0x40));
    ASSERT_EQ(palette.colours.size(), 10u);
    for (int i = 0; i < kColourRowSize; ++i)
        EXPECT_EQ(palette.colours[i], (GetDialogLinePalette()[i] & 0xffffff00u) | 0x40u) << i;
}

// ">" moves the tenth colour first and the others one place on.
TEST(GraphSetupColourRows, Shift)
{
    VColourPickers colours;
    // Distinct values 0 to 9 make the rotation visible.
    for (int i = 0; i < kColourRowSize; ++i)
        colours[i] = static_cast<uint32_t>(i);
    ShiftColourRow(colours);
    EXPECT_EQ(colours, (VColourPickers{9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(GraphSetupGraphPage, Values)
{
    VStaticGraphDescription graph;
    graph.name = L"Левый";
    graph.legend = L"$n";
    graph.width = 0.126;
    graph.type = L"LONG_RAILS";
    graph.clip = 15;
    graph.showLabels = true;
    graph.coloursText = L"0x112233ff;0x44556680";
    graph.fillColoursText = L"";
    const VGraphParameterCatalogue& catalogue = GetGraphParameterCatalogue();
    graph.dataType = catalogue[2].first;
    // The last two arguments are the slider values for a row whose text is empty. The line row
    // ignores its 255 and takes 0x80 from its last colour, while the empty fill row is white at
    // 33.
    VGraphPageValues values = GetGraphPageValues(graph, 255, 33);
    EXPECT_TRUE(values.clip);
    EXPECT_TRUE(values.showLegend);
    EXPECT_TRUE(values.showLabels);
    EXPECT_TRUE(values.trackMouse);
    EXPECT_EQ(values.name, L"Левый");
    EXPECT_EQ(values.legend, L"$n");
    EXPECT_EQ(values.width, L"0.13");
    EXPECT_EQ(values.typeName, L"Плети бесстыкового пути");
    EXPECT_TRUE(values.catalogueMode);
    EXPECT_EQ(values.catalogueName, catalogue[2].second);
    EXPECT_EQ(values.expression, catalogue[2].first);
    EXPECT_EQ(values.line.colours[1], 0x44556680u);
    EXPECT_EQ(values.line.alpha, 0x80);
    EXPECT_EQ(values.fill, (VColourRow{GetWhiteColourRow(), 33}));

    // Clip flags other than 15, a code outside the kind table, an
    // expression outside the catalogue (letter case counts).
    graph.clip = 12;
    // A type code outside the kind table shows no name. The expression matches a catalogue entry
    // only exactly, so this one shows in expression mode.
    graph.type = L"line";
    graph.dataType = L"parameter(WIDTH)";
    values = GetGraphPageValues(graph, 255, 255);
    EXPECT_FALSE(values.clip);
    EXPECT_EQ(values.typeName, L"");
    EXPECT_FALSE(values.catalogueMode);
    EXPECT_EQ(values.catalogueName, L"");
    EXPECT_EQ(values.expression, L"parameter(WIDTH)");
}

TEST(GraphSetupGraphPage, LineWidthTexts)
{
    // Two fixed decimals. 1e300 prints all 301 integer digits, then the point and two decimals,
    // for 304 characters.
    EXPECT_EQ(FormatLineWidth(0.126), L"0.13");
    EXPECT_EQ(FormatLineWidth(0.2), L"0.20");
    EXPECT_EQ(FormatLineWidth(-1), L"-1.00");
    EXPECT_EQ(FormatLineWidth(1e300).size(), 304u);
    struct Case {
        const wchar_t* text;
        bool read;
        double width;
    };
    // Accepted: finite values of at least zero, with an optional plus sign or an exponent; "-0"
    // counts as zero. Refused: nan, inf, negatives, a decimal comma, surrounding spaces, a doubled
    // sign, a unit suffix, and 1e400, which overflows. A refused text leaves the width at 7.
    const Case cases[] = {{L"0.13", true, 0.13}, {L"+0.5", true, 0.5},   {L"0", true, 0},
                          {L"2e1", true, 20},    {L"-0", true, 0},       {L"nan", false, 0},
                          {L"inf", false, 0},    {L"-inf", false, 0},    {L"-1", false, 0},
                          {L"-0.01", false, 0},  {L"1,5", false, 0},     {L"", false, 0},
                          {L" 1", false, 0},     {L"1 ", false, 0},      {L"++1", false, 0},
                          {L"1мм", false, 0},    {L"1e400", false, 0}};
    for (const Case& c : cases) {
        double width = 7;
        EXPECT_EQ(ParseLineWidth(c.text, width), c.read) << c.text;
        EXPECT_EQ(width, c.read ? c.width : 7) << c.text;
    }
    // Shown and read back, a width keeps the value shown.
    double back = 0;
    ASSERT_TRUE(ParseLineWidth(FormatLineWidth(0.126), back));
    // The width reads back as the rounded 0.13, not the original 0.126.
    EXPECT_EQ(back, 0.13);
}

TEST(GraphSetupGraphPage, SpinTexts)
{
    struct Case {
        const wchar_t* text;
        bool read;
        int value;
    };
    // Accepted: a whole number with an optional sign that fits in int. Refused: empty, decimal,
    // letters, overflow and a unit suffix; a refused text keeps 42.
    const Case cases[] = {{L"15", true, 15},  {L"+7", true, 7},   {L"-3", true, -3},  {L"", false, 0},
                          {L"1.5", false, 0}, {L"x", false, 0},  {L"99999999999", false, 0},
                          {L"5мм", false, 0}};
    for (const Case& c : cases) {
        int value = 42;
        EXPECT_EQ(ParseSpinText(c.text, value), c.read) << c.text;
        EXPECT_EQ(value, c.read ? c.value : 42) << c.text;
    }
}

TEST(GraphSetupGraphPage, WritesOfTheControls)
{
    VGraphSetupModel model(L"/nowhere", L"", L"main");
    model.GetDescription() = TwoAreas();
    ASSERT_TRUE(model.ShowGraph(1, 1));
    EXPECT_EQ(model.GetShown(), VGraphSetupModel::Shown::Graph);
    EXPECT_EQ(model.GetSelectedArea(), 1);
    EXPECT_EQ(model.GetSelectedGraph(), 1);
    const VStaticGraphDescription& graph = model.GetDescription().areas[1].axes.graphs[1];

    EXPECT_TRUE(model.SetGraphName(L"Правый рельс"));
    EXPECT_TRUE(model.SetGraphLegend(L"$n"));
    EXPECT_TRUE(model.SetExpression(L"PARAMETER(LEVEL)"));
    EXPECT_TRUE(model.SetClip(true));
    // Setting clip writes 15; clearing it writes 12.
    EXPECT_EQ(graph.clip, 15);
    EXPECT_TRUE(model.SetClip(false));
    EXPECT_EQ(graph.clip, 12);
    EXPECT_TRUE(model.SetShowGraphLegend(false));
    EXPECT_TRUE(model.SetShowLabels(true));
    EXPECT_TRUE(model.SetTrackMouse(false));
    EXPECT_EQ(graph.name, L"Правый рельс");
    EXPECT_EQ(graph.legend, L"$n");
    EXPECT_EQ(graph.dataType, L"PARAMETER(LEVEL)");
    EXPECT_FALSE(graph.showLegend);
    EXPECT_TRUE(graph.showLabels);
    EXPECT_FALSE(graph.trackMouse);

    // A width that is no finite number of at least 0 is ignored.
    EXPECT_TRUE(model.SetLineWidth(L"0.5"));
    for (const wchar_t* text : {L"nan", L"inf", L"-1", L"abc"})
        EXPECT_FALSE(model.SetLineWidth(text)) << text;
    // The four refused texts left the 0.5 written before.
    EXPECT_EQ(graph.width, 0.5);

    // Kinds by their display names, letter case counted.
    EXPECT_TRUE(model.SetGraphType(L"Линия"));
    EXPECT_EQ(graph.type, L"LINE");
    EXPECT_TRUE(model.SetGraphType(L"линия"));
    // A name that is not in the table writes an empty type, and the setter still reports success.
    EXPECT_EQ(graph.type, L"");

    // Colour texts with the palettes parsed from them.
    EXPECT_TRUE(model.SetLineColours(L"0x11223380;0x445566ff"));
    EXPECT_TRUE(model.SetFillColours(L"0xffffff80"));
    EXPECT_EQ(graph.coloursText, L"0x11223380;0x445566ff");
    // The raw text is stored and also parsed into the palette, one entry per item.
    EXPECT_EQ(graph.colours.colours, (std::vector<uint32_t>{0x11223380, 0x445566ff}));
    EXPECT_EQ(graph.fillColoursText, L"0xffffff80");
    EXPECT_EQ(graph.fillColours.colours, (std::vector<uint32_t>{0xffffff80}));

    // The other graph and the area untouched.
    EXPECT_EQ(model.GetDescription().areas[1].axes.graphs[0], TwoAreas().areas[1].axes.graphs[0]);
    EXPECT_EQ(model.GetDescription().areas[1].name, L"Уровень");
}

// Only the shown item is written; an index that has left its list is
// logged and changes nothing.
TEST(GraphSetupModel, WritesOnlyWhatIsShownAndThere)
{
    VGraphSetupModel model(L"/nowhere", L"", L"main");
    model.GetDescription() = TwoAreas();
    LogCapture log;
    EXPECT_FALSE(model.ShowArea(2));
    EXPECT_FALSE(model.ShowArea(-1));
    EXPECT_FALSE(model.ShowGraph(0, 0));
    EXPECT_FALSE(model.ShowGraph(1, 2));
    EXPECT_FALSE(model.ShowGraph(5, 0));
    // Each of the five out-of-range show calls logs one error, and the page stays on the
    // description.
    EXPECT_EQ(log.Count(VLOG_ERROR, L"вне списка"), 5u);
    EXPECT_EQ(model.GetShown(), VGraphSetupModel::Shown::Description);

    // The description's pages: no area or graph is written.
    EXPECT_FALSE(model.SetAreaName(L"x"));
    EXPECT_FALSE(model.SetGraphName(L"x"));
    ASSERT_TRUE(model.ShowArea(1));
    EXPECT_FALSE(model.SetGraphName(L"x"));
    ASSERT_TRUE(model.ShowGraph(1, 0));
    EXPECT_FALSE(model.SetAreaName(L"x"));
    EXPECT_EQ(model.GetDescription(), TwoAreas());

    // The tree removes the shown graph, then its area.
    log.Restart();
    // The description is changed behind the model, so the selected indices now point past their
    // lists. Each of the four writes fails and logs.
    model.GetDescription().areas[1].axes.graphs.clear();
    EXPECT_FALSE(model.SetGraphName(L"x"));
    EXPECT_FALSE(model.SetLineWidth(L"1"));
    ASSERT_TRUE(model.ShowArea(1));
    model.GetDescription().areas.pop_back();
    EXPECT_FALSE(model.SetAreaName(L"x"));
    EXPECT_FALSE(model.SetAreaFlag(0, false));
    EXPECT_EQ(log.Count(VLOG_ERROR, L"вне списка"), 4u);
    EXPECT_EQ(model.GetDescription().areas[0], TwoAreas().areas[0]);

    model.ShowDescription();
    EXPECT_EQ(model.GetShown(), VGraphSetupModel::Shown::Description);
}

TEST(GraphSetupSave, AreaPlacement)
{
    const std::wstring message =
        L"Некорректно задан относительный размер или положение области:\nОбласть не должна выходить за границы";
    struct Case {
        int lastPos, lastSize;
        bool refused;
    };
    // Only the last area must end at or before 100: 60+40 passes and 60+41 fails. INT_MAX+1 is
    // refused without overflow, while INT_MIN-1 lies far below 100 and passes. An empty
    // description passes.
    const Case cases[] = {{60, 40, false}, {60, 41, true}, {60, 50, true}, {0, 100, false},
                          {0, 101, true},  {INT_MAX, 1, true}, {INT_MIN, -1, false}};
    for (const Case& c : cases) {
        VGraphDescription description = TwoAreas();
        // The first area ends at 90+50=140, which shows that it is not checked.
        description.areas[0].relPos = 90;  // only the last one counts
        description.areas[1].relPos = c.lastPos;
        description.areas[1].relSize = c.lastSize;
        EXPECT_EQ(CheckAreaPlacement(description), c.refused ? message : L"") << c.lastPos << "+" << c.lastSize;
    }
    EXPECT_EQ(CheckAreaPlacement(VGraphDescription{}), L"");

    // Refused: the box, nothing written, no file chosen.
    TempDir dir;
    VGraphSetupModel model(dir.wpath(), L"", L"main");
    model.GetDescription().areas = TwoAreas().areas;
    // 60+50=110 goes past the border, so Save reports the box before any question or file choice.
    model.GetDescription().areas[1].relPos = 60;
    ScriptedPrompter prompter;
    EXPECT_FALSE(model.Save(prompter));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
    EXPECT_EQ(prompter.messages[0].text, message);
    EXPECT_TRUE(prompter.questions.empty());
    EXPECT_TRUE(model.GetFile().IsEmpty());
    EXPECT_FALSE(FileExists(VFileName(dir.wfile(L"График.xml"))));
}

TEST(GraphSetupSave, NewFileNames)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* file;
    };
    // '/', ':', '*' and '?' become '_' and ".xml" is appended. ".." gives "...xml", a plain name
    // inside the folder.
    const Case cases[] = {{L"a/b", L"a_b.xml"}, {L"..", L"...xml"}, {L"x:y*?", L"x_y__.xml"}, {L"Кривые", L"Кривые.xml"}};
    for (const Case& c : cases) {
        std::wstring path;
        ASSERT_TRUE(MakeNewGraphPath(L"/g/graphics", c.name, path)) << c.name;
        EXPECT_EQ(path, std::wstring(L"/g/graphics/") + c.file);
    }
    std::wstring path = L"kept";
    // An empty name is refused and the output path is left as it was.
    EXPECT_FALSE(MakeNewGraphPath(L"/g", L"", path));
    EXPECT_EQ(path, L"kept");

    // An empty name is refused: the box, nothing written.
    TempDir dir;
    VGraphSetupModel model(dir.wpath(), L"", L"main");
    model.SetName(L"");
    ScriptedPrompter prompter;
    EXPECT_FALSE(model.Save(prompter));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, L"Необходимо ввести имя варианта");
    EXPECT_TRUE(model.GetFile().IsEmpty());

    // A name with "/" stays in the folder.
    model.SetName(L"a/b");
    EXPECT_TRUE(model.Save(prompter));
    EXPECT_EQ(model.GetFile().GetPath(), dir.wfile(L"a_b.xml"));
    VGraphDescription back;
    EXPECT_TRUE(ReadGraphDescription(back, dir.wfile(L"a_b.xml")));
    // The file read back equals the model's description.
    EXPECT_EQ(back, model.GetDescription());
}

// An existing target is replaced only on Yes; after No a new name is asked
// about again.
TEST(GraphSetupSave, ExistingTargetAsked)
{
    TempDir dir;
    WriteBytes(dir.file("График.xml"), "old");
    WriteBytes(dir.file("Второй.xml"), "second");
    VGraphSetupModel model(dir.wpath(), L"", L"main");
    ScriptedPrompter prompter;
    // The default name's file exists and is answered No. The second name is asked twice: No, then
    // Yes.
    prompter.answers = {false, false, true};
    EXPECT_FALSE(model.Save(prompter));
    EXPECT_TRUE(model.GetFile().IsEmpty());
    EXPECT_EQ(ReadBytes(dir.file("График.xml")), "old");

    model.SetName(L"Второй");
    EXPECT_FALSE(model.Save(prompter));
    EXPECT_EQ(ReadBytes(dir.file("Второй.xml")), "second");
    EXPECT_TRUE(model.Save(prompter));
    EXPECT_EQ(model.GetFile().GetPath(), dir.wfile(L"Второй.xml"));
    EXPECT_EQ(ReadBytes(dir.file("Второй.xml")), FormatGraphDescription(model.GetDescription()));
    EXPECT_EQ(ReadBytes(dir.file("График.xml")), "old");
    ASSERT_EQ(prompter.questions.size(), 3u);
    for (const auto& question : prompter.questions) {
        EXPECT_EQ(question.caption, L"Сохранение графика");
        EXPECT_EQ(question.text, L"График с заданным именем уже существует. Заменить?");
    }
    EXPECT_TRUE(prompter.messages.empty());

    // Saved once, it is no longer new: the next "ОК" writes the same file
    // whatever the name, without a question.
    model.SetName(L"Третий");
    EXPECT_TRUE(model.Save(prompter));
    EXPECT_EQ(prompter.questions.size(), 3u);
    // The later save reuses the file already chosen, so no file for the new name appears.
    EXPECT_FALSE(FileExists(VFileName(dir.wfile(L"Третий.xml"))));
}

// An existing description goes back to its own file, whatever its name.
TEST(GraphSetupSave, ExistingFileWrittenBack)
{
    FileFixture fixture(TwoAreas());
    EXPECT_FALSE(fixture.model.WasReadWithErrors());
    EXPECT_EQ(fixture.model.GetDescription(), TwoAreas());
    fixture.model.SetName(L"Другое имя");
    ScriptedPrompter prompter;
    EXPECT_TRUE(fixture.model.Save(prompter));
    EXPECT_TRUE(prompter.questions.empty());
    // An existing description is written back to its own path even after a rename, without a
    // question.
    EXPECT_EQ(fixture.model.GetFile().GetPath(), fixture.path);
    VGraphDescription back;
    ASSERT_TRUE(ReadGraphDescription(back, fixture.path));
    EXPECT_EQ(back.name, L"Другое имя");
    EXPECT_FALSE(FileExists(VFileName(fixture.dir.wfile(L"Другое имя.xml"))));
}

// A description read with errors is written over its file only when the
// operator agrees: a conversion error (reported once), a file that is no XML.
TEST(GraphSetupSave, ReadWithErrorsAskedFirst)
{
    // show_frame="2" cannot be converted to a bool; the second text is truncated XML. Each logs
    // exactly one error.
    const std::string badBool = "<graphics name=\"Частично\"><area name=\"A\" show_frame=\"2\"/></graphics>";
    for (const std::string& bytes : {badBool, std::string("<graphics name=\"x\"")}) {
        LogCapture log;
        FileFixture fixture(bytes);
        EXPECT_TRUE(fixture.model.WasReadWithErrors()) << bytes;
        EXPECT_EQ(log.TextsAtLevel(VLOG_ERROR).size(), 1u) << bytes;
        ScriptedPrompter prompter;
        // No leaves the file's bytes as they were; Yes writes the formatted description. The
        // question defaults to No.
        prompter.answers = {false, true};
        EXPECT_FALSE(fixture.model.Save(prompter));
        EXPECT_EQ(fixture.Bytes(), bytes);
        EXPECT_TRUE(fixture.model.Save(prompter));
        EXPECT_EQ(fixture.Bytes(), FormatGraphDescription(fixture.model.GetDescription()));
        ASSERT_EQ(prompter.questions.size(), 2u);
        EXPECT_EQ(prompter.questions[0].caption, L"Сохранение графика");
        EXPECT_EQ(prompter.questions[0].text, L"Файл графика прочитан с ошибками. Заменить его?");
        EXPECT_TRUE(prompter.questions[0].defaultNo);
        // Written whole, it is no longer asked about.
        EXPECT_FALSE(fixture.model.WasReadWithErrors());
        EXPECT_TRUE(fixture.model.Save(prompter));
        EXPECT_EQ(prompter.questions.size(), 2u);
    }
    // What the reader read before the error stays.
    FileFixture partial(badBool);
    // The name, read before the bad attribute, is kept.
    EXPECT_EQ(partial.model.GetDescription().name, L"Частично");
}

// A write that fails is reported with the path and the reason, the dialog
// stays, the old file stays byte for byte.
TEST(GraphSetupSave, FailedWriteReported)
{
    FileFixture fixture(TwoAreas());
    const std::string before = fixture.Bytes();
    fixture.model.SetName(L"Изменено");
    ScriptedPrompter prompter;
    {
        // A file size limit below the description stands in for a full disk.
        testing_support::FileSizeLimit limit(16);
        // Without the limit Save would succeed, so the test stops there rather than check a
        // success.
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(fixture.model.Save(prompter));
    }
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].caption, L"Ошибка");
    const std::wstring& text = prompter.messages[0].text;
    // The box starts with the phrase, the path and a newline, and some reason follows them.
    EXPECT_EQ(text.rfind(L"Не удалось сохранить файл: " + fixture.path + L"\n", 0), 0u) << text;
    EXPECT_GT(text.size(), (L"Не удалось сохранить файл: " + fixture.path + L"\n").size()) << text;
    EXPECT_EQ(fixture.Bytes(), before);

    // A reason that repeats the failure phrase and the path is cut to its last part, "Нет места".
    // Any other reason is appended whole after a newline, and an empty one adds no newline.
    EXPECT_EQ(MakeGraphSaveFailedText(L"/a.xml", L"Не удалось сохранить файл /a.xml: Нет места"),
              L"Не удалось сохранить файл: /a.xml\nНет места");
    EXPECT_EQ(MakeGraphSaveFailedText(L"/a.xml", L"другое"), L"Не удалось сохранить файл: /a.xml\nдругое");
    EXPECT_EQ(MakeGraphSaveFailedText(L"/a.xml", L""), L"Не удалось сохранить файл: /a.xml");
}

}  // namespace

}  // namespace graphsetup_test
