/*
 * Tests reading, writing and the defaults of VGraphDescription and its nested area, axes, graph
 * and tool descriptions. ReadText parses XML from memory into a starting description. The file
 * tests use ReadGraphDescription and WriteGraphDescription in a TempDir, with LogCapture to count
 * error entries and FileSizeLimit to make writes fail. SampleDescription moves fields away from
 * their defaults, so a round trip through a file shows any field that is lost. The tests pin the
 * strict number forms the reader accepts, what a conversion error keeps, and that a failed write
 * leaves the old file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/testing/filesizelimit.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/sourcedir.h"
#include "baselib/testing/tempdir.h"
#include "grlib/graphdescription.h"

namespace graphdescription_test {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

VGraphDescription ReadText(const std::string& xml, VGraphDescription start = {})
{
    // The return value is ignored: errors come as exceptions, and start is returned with whatever
    // was read into it.
    ReadGraphDescriptionBytes(start, xml, L"test.xml");
    return start;
}

// A description with every field away from its default and two areas.
VGraphDescription SampleDescription()
{
    VGraphDescription d;
    d.name = L"Геометрия";
    d.group = L"Путь";
    d.filter = L"main;office";
    d.leftMargin = 20;
    d.topMargin = 12.5;
    d.rightMargin = 1;
    d.bottomMargin = 2;
    d.aprinfoSource = 1;
    d.scaleX = L"200";
    d.abscoordMargins = 1;
    d.actualDate = 0;
    VGraphAreaDescription a;
    a.name = L"ШК";
    a.relSize = 40;
    a.relPos = 10;
    a.showFrame = false;
    a.showName = true;
    a.axes.name = L"ШК";
    a.axes.showXLines = false;
    a.axes.showYScale = true;
    a.axes.legendY = L"мм & <y>";
    a.axes.scaleMethod = L"Масштаб";
    a.axes.maxY = L"1540";
    a.axes.relative = true;
    VStaticGraphDescription g;
    g.name = L"\"ШК\"";
    g.coloursText = L"0x112233ff";
    // colours is parsed from the same text, so the two agree as they would after a read.
    g.colours = ParsePalette(g.coloursText);
    g.width = 0.3;
    g.clip = 15;
    g.showLabels = true;
    g.trackMouse = false;
    a.axes.graphs.push_back(g);
    // A second default graph and a second default area check that defaults also survive the round
    // trip.
    a.axes.graphs.push_back(VStaticGraphDescription());
    VGraphToolDescription t;
    t.name = L"метки";
    // One third has no short decimal form, so it checks that widths are written at full precision.
    t.width = 1.0 / 3;
    t.clip = 15;
    a.axes.tools.push_back(t);
    d.areas.push_back(a);
    d.areas.push_back(VGraphAreaDescription());
    return d;
}

TEST(ReadGraphDescription, EmptyRootGivesTheDefaults)
{
    const VGraphDescription d = ReadText("<graphics/>");
    // An empty root changes no field.
    EXPECT_EQ(d, VGraphDescription());
    EXPECT_TRUE(d.areas.empty());
    EXPECT_EQ(d.filter, L"main");
    EXPECT_EQ(d.leftMargin, 15);
    EXPECT_EQ(d.topMargin, 10);
    EXPECT_EQ(d.scaleX, L"100");
    EXPECT_EQ(d.actualDate, 1);
}

TEST(ReadGraphDescription, GraphWithoutAttributesGetsTheDefaults)
{
    const VGraphDescription d = ReadText("<graphics><AREA Name='x'><axes><static_graph/><tool/></axes></AREA></graphics>");
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_EQ(d.areas[0].name, L"");  // attribute names are exact
    EXPECT_EQ(d.areas[0].relSize, 100);
    EXPECT_TRUE(d.areas[0].showFrame);
    const VGraphAxesDescription& axes = d.areas[0].axes;
    EXPECT_EQ(axes.scaleMethod, L"Предельные значения");
    EXPECT_EQ(axes.availScaleY, L"0.1/100/0.1");
    ASSERT_EQ(axes.graphs.size(), 1u);
    const VStaticGraphDescription& g = axes.graphs[0];
    EXPECT_EQ(g.name, L"");
    EXPECT_EQ(g.legend, L"$n [$f] $c");
    EXPECT_EQ(g.colours.colours, GetDefaultPalette().colours);
    // The fill palette defaults to ten entries of one colour.
    ASSERT_EQ(g.fillColours.colours.size(), 10u);
    for (uint32_t c : g.fillColours.colours) {
        EXPECT_EQ(c, 0xff0000ffu);
    }
    EXPECT_EQ(g.width, 0.2);
    EXPECT_EQ(g.type, L"LINE");
    EXPECT_EQ(g.dataType, L"PARAMETER(WIDTH)");
    EXPECT_EQ(g.clip, 12);
    EXPECT_FALSE(g.showLabels);
    EXPECT_TRUE(g.showLegend);
    EXPECT_TRUE(g.trackMouse);
    ASSERT_EQ(axes.tools.size(), 1u);
    EXPECT_EQ(axes.tools[0].colour, L"0x0000ffff");
    EXPECT_EQ(axes.tools[0].fillColour, L"0x000000ff");
    EXPECT_EQ(axes.tools[0].dataType, L"OP_MARKS()");
}

TEST(ReadGraphDescription, ColourTextsKeptAsReadBesideThePalette)
{
    const VGraphDescription d =
        ReadText("<graphics><area><axes><static_graph color='0x010203ff; 0x0a0b0cff' fill_color='zz'/></axes></area></graphics>");
    const VStaticGraphDescription& g = d.areas.at(0).axes.graphs.at(0);
    EXPECT_EQ(g.coloursText, L"0x010203ff; 0x0a0b0cff");
    EXPECT_EQ(g.colours.colours, (std::vector<uint32_t>{0x010203ffu, 0x0a0b0cffu}));
    EXPECT_EQ(g.fillColoursText, L"zz");
    // Unparseable fill text gives a palette of a single zero entry, while the text itself is kept
    // as read.
    EXPECT_EQ(g.fillColours.colours, std::vector<uint32_t>{0u});
}

TEST(ReadGraphDescription, ValueForms)
{
    const struct {
        const char* xml;
        bool ok;
        bool frame;
        int clip;
    } cases[] = {
        {"show_frame='1'", true, true, 12},     {"show_frame='0'", true, false, 12},
        {"show_frame='01'", true, true, 12},    {"show_frame='+1'", true, true, 12},
        {"show_frame='-0'", true, false, 12},   {"show_frame='true'", false, false, 0},
        {"show_frame='yes'", false, false, 0},  {"show_frame='2'", false, false, 0},
        {"show_frame='-1'", false, false, 0},   {"show_frame=''", false, false, 0},
        {"show_frame=' 1'", false, false, 0},   {"show_frame='1 '", false, false, 0},
        {"show_frame='++1'", false, false, 0},  {"show_frame='+-0'", false, false, 0},
    };
    // A flag takes only 0 or 1 with at most one sign and optional leading zeros: '01' and '-0'
    // pass, while 'true', '2', spaces and double signs throw invalid_argument.
    for (const auto& c : cases) {
        const std::string xml = std::string("<graphics><area ") + c.xml + "/></graphics>";
        if (c.ok) {
            EXPECT_EQ(ReadText(xml).areas.at(0).showFrame, c.frame) << c.xml;
        } else {
            EXPECT_THROW(ReadText(xml), std::invalid_argument) << c.xml;
        }
    }
    const struct {
        const char* value;
        int clip;
    } clips[] = {{"1", 15}, {"0", 12}, {"001", 15}};
    for (const auto& c : clips) {
        const std::string xml = std::string("<graphics><area><axes><static_graph clip='") + c.value +
                                "'/><tool clip='" + c.value + "'/></axes></area></graphics>";
        const VGraphDescription d = ReadText(xml);
        EXPECT_EQ(d.areas.at(0).axes.graphs.at(0).clip, c.clip) << c.value;
        EXPECT_EQ(d.areas.at(0).axes.tools.at(0).clip, c.clip) << c.value;
    }
    // The stored value 15 itself is refused, since only 0 or 1 are accepted.
    EXPECT_THROW(ReadText("<graphics><area><axes><tool clip='15'/></axes></area></graphics>"), std::invalid_argument);
    const VGraphDescription widths =
        ReadText("<graphics><area><axes><static_graph width='nan'/><static_graph width='inf'/>"
                 "<static_graph width='-inf'/><static_graph width='+1.5e1'/></axes></area></graphics>");
    const auto& g = widths.areas.at(0).axes.graphs;
    // Widths accept nan, inf, -inf and a signed exponent, but not hex, a comma, empty text,
    // letters or a leading space.
    EXPECT_TRUE(std::isnan(g.at(0).width));
    EXPECT_EQ(g.at(1).width, std::numeric_limits<double>::infinity());
    EXPECT_EQ(g.at(2).width, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(g.at(3).width, 15);
    for (const char* bad : {"'0x10'", "'1,5'", "''", "'abc'", "' 1'"}) {
        EXPECT_THROW(ReadText(std::string("<graphics><area><axes><static_graph width=") + bad + "/></axes></area></graphics>"),
                     std::invalid_argument)
            << bad;
    }
    // rel_size on the root raises no error, and '+1' and '-0' read as integers.
    EXPECT_EQ(ReadText("<graphics rel_size='1' aprinfo_source='+1' actual_date='-0'/>").aprinfoSource, 1);
    // An integer field refuses a decimal point.
    EXPECT_THROW(ReadText("<graphics aprinfo_source='1.0'/>"), std::invalid_argument);
    // A value beyond the integer range throws instead of wrapping.
    EXPECT_THROW(ReadText("<graphics actual_date='99999999999'/>"), std::invalid_argument);
}

TEST(ReadGraphDescription, ConversionErrorKeepsWhatWasReadBefore)
{
    VGraphDescription d;
    EXPECT_THROW(ReadGraphDescriptionBytes(d,
                                           "<graphics name='n' left_margin='3'><area name='a1'/>"
                                           "<area name='a2' rel_size='5' show_frame='true'/></graphics>",
                                           L"t.xml"),
                 std::invalid_argument);
    // The root attributes and the first area were stored before the second area's bad flag threw,
    // and the failed area was not appended.
    EXPECT_EQ(d.name, L"n");
    EXPECT_EQ(d.leftMargin, 3);
    ASSERT_EQ(d.areas.size(), 1u);
    EXPECT_EQ(d.areas[0].name, L"a1");
}

TEST(ReadGraphDescription, LastAxesWinsAndAreasAreAppended)
{
    VGraphDescription start;
    start.areas.resize(1);
    start.areas[0].name = L"held";
    // Element names are matched without regard to case, so AREA and Axes are read while other is
    // skipped.
    const VGraphDescription d = ReadText(
        "<graphics><other/><area name='A'><axes name='first' show_x_lines='0'><static_graph name='g1'/></axes>"
        "<Axes name='second'><static_graph name='g2'/><tool name='t'/><static_graph name='g3'/></Axes></area></graphics>",
        start);
    // New areas are appended after those already in start.
    ASSERT_EQ(d.areas.size(), 2u);
    EXPECT_EQ(d.areas[0].name, L"held");
    const VGraphAxesDescription& axes = d.areas[1].axes;
    EXPECT_EQ(axes.name, L"second");
    EXPECT_TRUE(axes.showXLines);  // a new axes starts from the defaults
    // The second axes replaces the first whole, so g1 is gone, and the tool read between graphs
    // goes to its own list.
    ASSERT_EQ(axes.graphs.size(), 2u);
    EXPECT_EQ(axes.graphs[0].name, L"g2");
    EXPECT_EQ(axes.graphs[1].name, L"g3");
    ASSERT_EQ(axes.tools.size(), 1u);
}

TEST(ReadGraphDescription, MalformedOrMissingFileLeavesTheDescriptionAndLogsOnce)
{
    TempDir dir;
    VGraphDescription given = SampleDescription();
    // Text that is not XML, an unclosed element and an empty file all fail to parse.
    for (const char* bytes : {"not xml at all", "<graphics><area>", ""}) {
        WriteBytes(dir.file("bad.xml"), bytes);
        testing_support::LogCapture log;
        VGraphDescription d = given;
        std::wstring error;
        EXPECT_FALSE(ReadGraphDescription(d, dir.wfile(L"bad.xml"), &error)) << bytes;
        // On failure the description is left as it was, not partly read.
        EXPECT_EQ(d, given) << bytes;
        // Exactly one error entry names the file.
        EXPECT_EQ(log.Count(VLOG_ERROR, L"bad.xml"), 1u) << bytes;
        EXPECT_NE(error.find(dir.wfile(L"bad.xml")), std::wstring::npos) << bytes;
    }
    testing_support::LogCapture log;
    VGraphDescription d = given;
    std::wstring error;
    EXPECT_FALSE(ReadGraphDescription(d, dir.wfile(L"missing.xml"), &error));
    EXPECT_EQ(d, given);
    EXPECT_EQ(log.Count(VLOG_ERROR, L"missing.xml"), 1u);
    // For a missing file the error text holds the path between a fixed prefix and the reason.
    EXPECT_EQ(error, L"Описание графиков не прочитано: " + dir.wfile(L"missing.xml") + L": файл не открыт");
    // A well-formed file says so, whatever its root is called.
    WriteBytes(dir.file("other.xml"), "<report name='x'/>");
    // The root name is not checked, so any well-formed file reads as success.
    EXPECT_TRUE(ReadGraphDescription(d, dir.wfile(L"other.xml"), &error));
}

TEST(GraphDescriptionDefaults, NamedConstructorsGiveTheDefaultsOfNewItems)
{
    const VGraphAreaDescription area(L"Область");
    EXPECT_EQ(area.name, L"Область");
    EXPECT_EQ(area.axes, VGraphAxesDescription());
    EXPECT_EQ(area.axes.name, L"");
    EXPECT_EQ(area.relSize, 100);
    EXPECT_EQ(area.relPos, 0);
    EXPECT_TRUE(area.showFrame);
    EXPECT_FALSE(area.showName);

    const VGraphAxesDescription axes(L"Область");
    VGraphAxesDescription expected;
    expected.name = L"Область";
    EXPECT_EQ(axes, expected);

    const VStaticGraphDescription graph(L"График");
    EXPECT_EQ(graph.name, L"График");
    EXPECT_EQ(graph.legend, L"$n [$f] $c");
    // A named graph gets the same ten-entry default palette as one built without a name.
    EXPECT_EQ(graph.colours.colours,
              (std::vector<uint32_t>{0x3333ffffu, 0x008000ffu, 0x993366ffu, 0xffcc33ffu, 0x999900ffu, 0x3399ccffu,
                                     0xff00ffffu, 0x339933ffu, 0x33ffffffu, 0x000000ffu}));
    EXPECT_EQ(graph.fillColours.colours, std::vector<uint32_t>(10, 0xff0000ffu));
    VStaticGraphDescription unnamed;
    unnamed.name = L"График";
    // The named constructor differs from the default only in the name.
    EXPECT_EQ(graph, unnamed);
}

TEST(GraphDescriptionDefaults, SetDefaultsKeepsTheListsAndTheName)
{
    VGraphAxesDescription axes = SampleDescription().areas[0].axes;
    const VGraphAxesDescription before = axes;
    // The sample axes differ from the defaults, so the reset below is visible.
    ASSERT_NE(axes, VGraphAxesDescription(axes.name));
    axes.SetDefaults();
    EXPECT_EQ(axes.graphs, before.graphs);
    EXPECT_EQ(axes.tools, before.tools);
    EXPECT_EQ(axes.name, before.name);
    VGraphAxesDescription expected(before.name);
    expected.graphs = before.graphs;
    expected.tools = before.tools;
    // SetDefaults resets every field but graphs, tools and name.
    EXPECT_EQ(axes, expected);
}

TEST(GraphDescriptionDefaults, ACopiedAreaIsIndependent)
{
    VGraphAreaDescription area(L"a");
    area.axes.graphs = {VStaticGraphDescription(L"g1"), VStaticGraphDescription(L"g2")};
    area.axes.tools.push_back(VGraphToolDescription());
    VGraphAreaDescription copy = area;
    ASSERT_EQ(copy, area);
    copy.axes.graphs[0].name = L"changed";
    // Changing a palette entry in the copy leaves the original's, so the copy goes down to the
    // colour lists.
    copy.axes.graphs[0].colours.colours[0] = 1;
    copy.axes.tools.clear();
    EXPECT_EQ(area.axes.graphs[0].name, L"g1");
    EXPECT_EQ(area.axes.graphs[0].colours.colours[0], 0x3333ffffu);
    EXPECT_EQ(area.axes.tools.size(), 1u);
    VGraphAreaDescription moved = std::move(copy);
    EXPECT_TRUE(copy.axes.graphs.empty());  // a move leaves the lists empty
    EXPECT_EQ(moved.axes.graphs.size(), 2u);
}

TEST(ReadGraphDescription, NeverLoadsExternalEntities)
{
    TempDir dir;
    WriteBytes(dir.file("secret.txt"), "SECRET");
    // The entity points at a file in the folder; if the parser loaded it, its text would end up in
    // the name.
    const std::string xml = "<?xml version='1.0'?><!DOCTYPE graphics [<!ENTITY x SYSTEM 'file://" + dir.file("secret.txt") +
                            "'>]><graphics name='&x;'/>";
    const VGraphDescription d = ReadText(xml);
    EXPECT_EQ(d.name.find(L"SECRET"), std::wstring::npos);
}

TEST(WriteGraphDescription, WrittenAndReadBackEqual)
{
    TempDir dir;
    const VGraphDescription d = SampleDescription();
    ASSERT_TRUE(WriteGraphDescription(d, dir.wfile(L"d.xml")));
    VGraphDescription back;
    // The result is not checked, since the comparison below catches a failed read.
    ReadGraphDescription(back, dir.wfile(L"d.xml"));
    EXPECT_EQ(back, d);
    EXPECT_EQ(back.topMargin, 12.5);
    EXPECT_EQ(back.areas.at(0).axes.tools.at(0).width, 1.0 / 3);
    const std::string text = ReadBytes(dir.file("d.xml"));
    EXPECT_NE(text.find("top_margin=\"12.5\""), std::string::npos);
    EXPECT_NE(text.find("left_margin=\"20\""), std::string::npos);
    // 0.3 is written with 17 significant digits, so the double reads back exactly.
    EXPECT_NE(text.find("width=\"0.29999999999999999\""), std::string::npos);
}

TEST(WriteGraphDescription, MatchesTheGoldenFile)
{
    VGraphDescription d;
    d.name = L"Пример";
    VGraphAreaDescription a;
    a.name = L"ШК";
    a.axes.graphs.push_back(VStaticGraphDescription());
    a.axes.tools.push_back(VGraphToolDescription());
    d.areas.push_back(a);
    const std::string golden =
        ReadBytes((testing_support::SourceRoot() / "grlib/tests/golden/graph_description.xml").string());
    // An empty read means the golden file was not found under the source root.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(FormatGraphDescription(d), golden);
}

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WriteGraphDescription, FailureIsReportedAndTheOldFileStays)
{
    TempDir dir;
    const std::string old = "<graphics name='old'/>";
    WriteBytes(dir.file("d.xml"), old);
    const struct {
        std::wstring path;
        bool diskFull;
    } cases[] = {{dir.wfile(L"d.xml"), true}, {dir.wfile(L"no/such/folder/d.xml"), false}};
    for (const auto& c : cases) {
        testing_support::LogCapture log;
        std::wstring error;
        {
            // A file size limit below the description stands in for a full disk.
            std::optional<testing_support::FileSizeLimit> limit;
            if (c.diskFull) {
                // The old file's length fits within the limit while the sample description does
                // not.
                limit.emplace(old.size());
                ASSERT_TRUE(limit->IsSet());
            }
            // The limit is lifted when the scope ends, before the checks and the next case.
            EXPECT_FALSE(WriteGraphDescription(SampleDescription(), c.path, &error));
        }
        EXPECT_NE(error.find(c.path), std::wstring::npos) << error;
        EXPECT_NE(error.find(L"Не удалось сохранить файл"), std::wstring::npos);
        // Each failure logs exactly one error that names the path.
        EXPECT_EQ(log.Count(VLOG_ERROR, c.path), 1u);
    }
    EXPECT_EQ(ReadBytes(dir.file("d.xml")), old);
    // Only d.xml remains, with nothing left behind by either failure.
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"d.xml"});
}

TEST(WriteGraphDescription, ReplacesTheOldFileWhole)
{
    TempDir dir;
    WriteBytes(dir.file("d.xml"), std::string(100000, 'x'));
    ASSERT_TRUE(WriteGraphDescription(VGraphDescription(), dir.wfile(L"d.xml")));
    // The file equals the formatted text exactly, so none of the 100000 old bytes is left.
    EXPECT_EQ(ReadBytes(dir.file("d.xml")), FormatGraphDescription(VGraphDescription()));
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"d.xml"});
}

}  // namespace graphdescription_test
