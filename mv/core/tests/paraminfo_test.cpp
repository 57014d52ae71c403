/*
 * Tests the parameter panel's table: the 24 boxes, their grid cells, field widths and rows from
 * GetParamBoxes, the text FormatParamRow makes for a row from a VMvRideInfo, and VPanelRows, which
 * reports whether a row's text actually changed. Row finds a row by box title and label, and Text
 * formats it.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "baselib/encoding.h"
#include "mv/core/panelrows.h"
#include "mv/core/paraminfo.h"

namespace paraminfo_test {

namespace {

const VParamRow& Row(const std::wstring& box, const std::wstring& label)
{
    for (const VParamBox& b : GetParamBoxes())
        if (b.title == box)
            for (const VParamRow& r : b.rows)
                if (r.label == label)
                    return r;
    // An unknown box or label throws with both names, so a misspelt case fails instead of
    // comparing against nothing.
    throw std::invalid_argument(WStringToUtf8(box + L"/" + label));
}

std::optional<std::wstring> Text(const std::wstring& box, const std::wstring& label, const VMvRideInfo& info)
{
    return FormatParamRow(Row(box, label), info);
}

}  // namespace

// Twenty-four boxes: seventeen in the panel's grid, seven in the rail
// profile's frame, none sharing a cell with another or with the frame.
TEST(ParamInfoTest, BoxesFillTheirGridsWithoutOverlap)
{
    const std::vector<VParamBox>& boxes = GetParamBoxes();
    ASSERT_EQ(boxes.size(), 24u);
    std::set<std::pair<int, int>> outer;
    std::set<std::pair<int, int>> inner;
    // Every cell a span covers is inserted once; a failed insert marks two boxes sharing that
    // cell.
    auto take = [](std::set<std::pair<int, int>>& grid, const VGridCell& cell) {
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                EXPECT_TRUE(grid.insert({r, c}).second) << r << "," << c;
    };
    // The profile frame's cell is taken in the outer grid first, so no outer box can overlap it;
    // profile boxes go into their own inner grid.
    take(outer, kProfileFrameCell);
    std::size_t rows = 0;
    int profileBoxes = 0;
    for (const VParamBox& box : boxes) {
        SCOPED_TRACE(WStringToUtf8(box.title));
        take(box.inProfile ? inner : outer, box.cell);
        profileBoxes += box.inProfile;
        rows += box.rows.size();
        // rfind(..., 0) == 0 tests for the prefix: titles starting with "Коорд." and the title
        // "ДПП" are 80 wide, all others 60.
        EXPECT_EQ(box.fieldWidth, std::wstring(box.title).rfind(L"Коорд.", 0) == 0 || box.title == std::wstring(L"ДПП") ? 80 : 60);
        EXPECT_EQ(box.columns, box.title == std::wstring(L"Ступенька") ? 2 : 1);
    }
    EXPECT_EQ(profileBoxes, 7);
    EXPECT_EQ(rows, 63u);
    EXPECT_EQ(boxes.front().title, std::wstring(L"ДПП"));
    EXPECT_EQ(Row(L"Короткие неровности", L"правый 1.5м").decimals, 1);
}

// Each box by its decimals, one value that rounds in every box.
TEST(ParamInfoTest, DecimalsByBox)
{
    VMvRideInfo info;
    // The largest 32-bit unsigned value is expected back in full, with no rounding or sign.
    info.dpp = 4294967295u;
    info.wayPassed = 1234.56;
    info.raSysCoord = 17;
    info.pitLeft = 1.26f;
    info.richRight = -2.34f;
    info.tempLeft = 31.06f;
    info.wearRight = 7.77f;
    info.zazorLeft = 12.6f;
    info.magZazorRight = 3.2f;
    info.shnr07 = 0.44f;
    info.accZRight = 0.125f;
    info.gpsLat = 55.755826;
    info.gpsAlt = 151.06;
    info.uskHor = 0.06f;
    info.widthBack = 1519.96f;
    info.gyrLong = 37.617299;
    info.grad = 2.25f;
    info.gyrTangage = 0.12345f;
    info.gyrKren = -1.0f;
    info.kurs = 359.96f;
    info.railLenLeft = 24.96f;
    info.pprWearLeft = 3.14f;
    info.pprWearExtRight = 1.06f;
    info.wearVertLeft = 2.0f;
    info.pprPodRight = 20.06f;
    info.pprNakLeft = 0.96f;
    const struct {
        const wchar_t* box;
        const wchar_t* label;
        const wchar_t* text;
    } cases[] = {
        {L"ДПП", L"код дпп", L"4294967295"},
        {L"ДПП", L"пр. путь", L"1235"},
        {L"ДПП", L"сист.коорд", L"17"},
        {L"Просадки", L"левая", L"1.3"},
        {L"Рихтовки", L"правая", L"-2.3"},
        {L"Температура", L"левая", L"31.1"},
        {L"Износы", L"правый", L"7.8"},
        {L"Зазор опт.", L"левый", L"13"},
        {L"Зазор магн.", L"правый", L"3"},
        {L"Короткие неровности", L"правый 0.7м", L"0.4"},
        {L"Ускорения буксы", L"Прав. Z", L"0.12"},
        {L"Коорд. СНС", L"широта", L"55.7558"},
        {L"Коорд. СНС", L"высота", L"151.1"},
        {L"Ускорения", L"гор", L"0.1"},
        {L"ШК", L"сзади", L"1520.0"},
        {L"Коорд. ИНС", L"долгота", L"37.6173"},
        {L"Уровень/Уклон", L"уклон", L"2.2"},
        {L"Крен/Тангаж", L"тангаж", L"0.123"},
        {L"Крен/Тангаж", L"крен", L"-1.000"},
        {L"План", L"курс", L"360.0"},
        {L"Длина рельса", L"левая", L"25.0"},
        {L"", L"изн. лев", L"3.1"},
        {L"Износ внешн.", L"правый", L"1.1"},
        {L"Износ верт.", L"левый", L"2.0"},
        {L"Подуклонка", L"правая", L"20.1"},
        {L"Наклон", L"левый", L"1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUtf8(std::wstring(c.box) + L"/" + c.label));
        EXPECT_EQ(Text(c.box, c.label, info), std::optional<std::wstring>(c.text));
    }
}

// A gap is shown from 0 up, a rail length above 0; otherwise the row keeps
// its text. The rail-end steps get no value at all.
TEST(ParamInfoTest, UnmeasuredGapsAndRailLengthsKeepTheirRows)
{
    struct Case {
        float value;
        std::optional<std::wstring> gap;
        std::optional<std::wstring> length;
    };
    // Gaps are shown from 0 upward with no decimals (0.05 gives "0"). Rail length is shown only
    // above 0, with one decimal (0.05 gives "0.1"); -0.01 and below leave both empty.
    const Case cases[] = {
        {-1.0f, std::nullopt, std::nullopt},
        {-0.01f, std::nullopt, std::nullopt},
        {0.0f, L"0", std::nullopt},
        {0.05f, L"0", L"0.1"},
        {6.0f, L"6", L"6.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        VMvRideInfo info;
        info.zazorLeft = info.zazorRight = info.magZazorLeft = info.magZazorRight = c.value;
        info.railLenLeft = info.railLenRight = c.value;
        for (const wchar_t* box : {L"Зазор опт.", L"Зазор магн."})
            for (const wchar_t* side : {L"левый", L"правый"})
                EXPECT_EQ(Text(box, side, info), c.gap);
        for (const wchar_t* side : {L"левая", L"правая"})
            EXPECT_EQ(Text(L"Длина рельса", side, info), c.length);
        // Rows without a condition take any value.
        info.pitLeft = c.value;
        // Even -1 produces text for a row with no condition.
        EXPECT_TRUE(Text(L"Просадки", L"левая", info));
    }
    // The step rows give no text, even for a default VMvRideInfo.
    for (const wchar_t* label : {L"левый X", L"прав X", L"левый Y", L"прав Y"})
        EXPECT_EQ(Text(L"Ступенька", label, VMvRideInfo()), std::nullopt);
}

TEST(ParamInfoTest, PanelRowsChangeOnlyOnANewText)
{
    // Each of the two rows starts with empty text, so setting "" is not a change.
    VPanelRows rows(2);
    EXPECT_FALSE(rows.Change(0, L""));  // a new panel shows empty rows
    EXPECT_TRUE(rows.Change(0, L"1.0"));
    EXPECT_FALSE(rows.Change(0, L"1.0"));
    EXPECT_TRUE(rows.Change(1, L"1.0"));
    EXPECT_TRUE(rows.Change(0, L"1.1"));
    // Clear forgets the stored texts, so the same "1.1" counts as new again.
    rows.Clear();
    EXPECT_TRUE(rows.Change(0, L"1.1"));
    // Index 2 is past the two rows and throws std::out_of_range.
    EXPECT_THROW(rows.Change(2, L"x"), std::out_of_range);
}

}  // namespace paraminfo_test
