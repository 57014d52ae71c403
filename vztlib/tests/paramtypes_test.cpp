/*
 * Checks the table of parameter types: each code from 0 to 265 carries a key, a display name, a
 * unit and a data block type. Lookups by code or by block type give code 0's row when nothing
 * matches. The shape test checks rules over all rows, the row test pins chosen rows, and the
 * enumerator test ties each enumerator of the MV_PARAMETER_TYPES list to its key. A separate
 * VParameterTypeRegistry shows that a code registered twice keeps its first row and that fallbacks
 * go to the lowest code registered.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vztlib/paramtypes.h"

namespace paramtypes_test {

namespace {

// Narrows each wide character by a cast, which is enough because keys hold only A-Z, 0-9 and
// underscore, as the shape test checks.
std::string WideAscii(const wchar_t* text)
{
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

TEST(ParameterTypeRegistry, ShapeOfTheTable)
{
    const auto& entries = GetParameterTypeRegistry().GetEntries();
    // The entries are ordered by code, so a size of 266 with first code 0 and last code 265 leaves
    // no gap in the codes.
    ASSERT_EQ(entries.size(), 266u);
    EXPECT_EQ(entries.begin()->first, 0);
    EXPECT_EQ(entries.rbegin()->first, 265);

    int withoutBlock = 0;
    int latinUnit = 0;
    std::set<int> blockTypes;
    for (const auto& [code, info] : entries) {
        EXPECT_EQ(info.code, code);
        EXPECT_FALSE(info.name.empty()) << code;
        // Only code 0 has an empty key.
        EXPECT_EQ(info.key.empty(), code == 0) << code;
        for (wchar_t ch : info.key)
            EXPECT_TRUE((ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L'_') << code;
        // Block type 0 means the parameter has no data block of its own; any other value lies in
        // 10..300 and belongs to only one code.
        if (info.blockType == 0) {
            ++withoutBlock;
        } else {
            EXPECT_GE(info.blockType, 10) << code;
            EXPECT_LE(info.blockType, 300) << code;
            // A false from insert means two codes share a block type.
            EXPECT_TRUE(blockTypes.insert(info.blockType).second) << "block type twice: " << info.blockType;
            // Every block type leads back to its code.
            EXPECT_EQ(GetParameterByBlockType(info.blockType), code);
        }
        if (info.unit == L"м/c2")
            ++latinUnit;
    }
    // 110 codes without a block plus 156 distinct block types account for all 266 rows.
    EXPECT_EQ(withoutBlock, 110);
    EXPECT_EQ(blockTypes.size(), 156u);
    EXPECT_EQ(latinUnit, 12);
}

TEST(ParameterTypeRegistry, RowsAcrossTheRange)
{
    struct Row {
        int code;
        const wchar_t* key;
        int blockType;
        const wchar_t* unit;
        const wchar_t* name;  // nullptr: not pinned
    };
    // Rows spread over the whole range, including 157 and 158, which share the key
    // CORRUPT_EXT_BLOCK but have the different block types 216 and 217.
    const Row rows[] = {
        {0, L"", 0, L"", L"Неизвестный параметр"},
        {1, L"APRINFO", 10, L"", L"Априорная информация"},
        {2, L"APRINFO_2", 229, L"", L"Априорная информация - новый формат"},
        {3, L"SITUATION", 0, L"", L"Ситуация"},
        {4, L"ABS_COORD", 11, L"м", L"Абсолютная координата"},
        {5, L"WAY_COORD", 12, L"км+м", L"Путевая координата"},
        {6, L"CORRUPT", 0, L"", L"Сбои измерений"},
        {7, L"SPEED", 100, L"км/ч", L"Скорость вагона"},
        {9, L"OPTIONS", 221, L"", L"Настройки"},
        {12, L"OVRS2", 16, L"", L"Отступления (v.2)"},
        {16, L"UGON_LEFT", 19, L"мм", nullptr},
        {28, L"GRADIENT", 102, L"‰", nullptr},
        {35, L"PIT_RIGHT", 105, L"мм", nullptr},
        {40, L"TEMP_LEFT", 112, L"°C", nullptr},
        {42, L"ZAZOR_LEFT", 113, L"мм", L"Зазор левый"},
        {49, L"USK_VERT", 129, L"м/c2", nullptr},
        {51, L"USK_LINEAR", 220, L"м/с2", nullptr},
        {55, L"KN_LEFT", 115, L"", L"Короткие неровности правые"},
        {56, L"KN_RIGHT", 119, L"", L"Короткие неровности левые"},
        {65, L"PPR_WIDTH", 161, L"мм", L"ППР: ШК"},
        {66, L"PPR_NAK_LEFT", 162, L"рад*100", nullptr},
        {70, L"PPR_IZN_LEFT", 166, L"мм", L"ППР: Износ левый"},
        {78, L"MID_LEVEL", 0, L"мм", nullptr},
        {83, L"PROFILE", 0, L"см", nullptr},
        {93, L"PLAN_ELEM_LIST", 0, L"", L"Элементы плана"},
        {110, L"LINES", 0, L"", L"Прямые"},
        {131, L"NSHAB_SDMI", 0, L"", L"Параметр Nshab для СДМИ"},
        {136, L"KRIV_R_F_SDMI", 0, L"", L"Параметр Kriv_r_f для СДМИ"},
        {148, L"WAY_MARKERS_DEVIATION", 0, L"", L"Оклонения метки от априорного положения"},
        {154, L"CONTROL_SECTION_OVERSTEP", 0, L"", L"Контрольные участки"},
        {155, L"CORRUPT_BLOCK", 13, L"", L"Основной блок отбраковок"},
        {157, L"CORRUPT_EXT_BLOCK", 216, L"", L"Дополнительный блок отбраковок"},
        {158, L"CORRUPT_EXT_BLOCK", 217, L"", L"Дополнительный блок ручных отбраковок"},
        {160, L"SHNR02", 223, L"мм", L"Короткие неровности правого рельса на базе 0.2м"},
        {163, L"SHNL15", 226, L"мм", L"Короткие неровности левого рельса на базе 1.5м"},
        {166, L"PPR_GRAPH", 285, L"", L"Диаграммы поперечных сечений рельса"},
        {169, L"PPR_DPP", 232, L"", L"ППР: ДПП"},
        {178, L"TIMESTAMP", 0, L"с", nullptr},
        {186, L"TANGAGE", 282, L"рад", nullptr},
        {190, L"HEADER_ADDON", 239, L"", L"Дополнительный блок строковых параметров"},
        {196, L"USK_BUKS_Z_RIGHT", 245, L"м/c2", nullptr},
        {199, L"IMPULSE_LEFT_OVERSTEP02", 0, L"мм", L"Импульсные неровности левые 0.2 м"},
        {204, L"IMPULSE_RIGHT_OVERSTEP10", 0, L"мм", L"Импульсные неровности правые 1.0 м"},
        {208, L"TRACKMEASURE", 246, L"", nullptr},
        {227, L"REPAIR_ESTIMATION", 266, L"", nullptr},
        {246, L"AXIOM_AX", 286, L"", L"Аксиома (AX)"},
        {252, L"AXIOM_SPEED", 292, L"", L"Аксиома (скорость)"},
        {253, L"PPR_TEMP_LEFT", 293, L"°C", nullptr},
        {257, L"RA_ZAZOR_RIGHT", 296, L"мм", L"Зазор Орбелиск, правая нить"},
        {259, L"RA_TEMP_RIGHT", 298, L"°C", L"Температура Орбелиск, правая нить"},
        {260, L"RA_PICTURES", 299, L"", L"Изображения подвагонных камер (Орбелиск)"},
        {263, L"RA_RAILGAP", 300, L"", L"Стыки (Орбелиск)"},
        {265, L"ZAZOR_RIGHT_FROM_CONFIG", 0, L"мм", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // EXPECT_STREQ compares the wide texts by content, not by pointer.
        EXPECT_STREQ(GetParameterKey(r.code), r.key);
        EXPECT_EQ(GetParameterBlockType(r.code), r.blockType);
        EXPECT_STREQ(GetParameterUnit(r.code), r.unit);
        if (r.name) {
            EXPECT_STREQ(GetParameterName(r.code), r.name);
        }
    }
    // Latin c in every acceleration unit but one.
    EXPECT_STREQ(GetParameterUnit(49), L"м/c2");
    // Code 51 spells the unit with U+0441, the Cyrillic letter, so its text differs from 49's
    // although the two look alike.
    EXPECT_STREQ(GetParameterUnit(51), L"м/\u0441" L"2");
    EXPECT_STRNE(GetParameterUnit(49), GetParameterUnit(51));
}

TEST(ParameterTypeRegistry, NamedCodes)
{
    EXPECT_EQ(ABS_COORD, 4);
    EXPECT_EQ(PLAN_ELEM_LIST, 93);
    EXPECT_EQ(CORRUPT_EXT_BLOCK, 157);
    EXPECT_EQ(HAND_CORRUPT_EXT_BLOCK, 158);
    EXPECT_EQ(UNKNOWN_PARAMETER, 0);
    EXPECT_EQ(ZAZOR_RIGHT_FROM_CONFIG, 265);
    // Every enumerator but the two exceptions is spelled as its key.
    struct Enumerator {
        int code;
        const char* name;
    };
    // Each row of MV_PARAMETER_TYPES expands to its code and to the enumerator's name, turned into
    // a string by #.
    static constexpr Enumerator kEnumerators[] = {
#define MV_ENUMERATOR_ROW(code, enumerator, key, blockType, name, unit) {code, #enumerator},
        MV_PARAMETER_TYPES(MV_ENUMERATOR_ROW)
#undef MV_ENUMERATOR_ROW
    };
    int checked = 0;
    for (const auto& e : kEnumerators) {
        // Code 0 is UNKNOWN_PARAMETER with an empty key, and 158 is HAND_CORRUPT_EXT_BLOCK, whose
        // key repeats CORRUPT_EXT_BLOCK.
        if (e.code == 0 || e.code == 158)
            continue;
        EXPECT_EQ(std::string(e.name), WideAscii(GetParameterKey(e.code)));
        ++checked;
    }
    // 266 rows less the two that are skipped.
    EXPECT_EQ(checked, 264);
}

TEST(ParameterTypeRegistry, UnknownCodeReadsAsCodeZero)
{
    // Codes past the table, negative codes and both ends of int32 all read as code 0's row.
    for (int code : {266, -1, 1000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(code);
        EXPECT_STREQ(GetParameterName(code), L"Неизвестный параметр");
        EXPECT_STREQ(GetParameterKey(code), L"");
        EXPECT_STREQ(GetParameterUnit(code), L"");
        EXPECT_EQ(GetParameterBlockType(code), 0);
    }
    // Codes 3 and 6 are in the table but have no data block, so a 0 here is not a fallback.
    EXPECT_EQ(GetParameterBlockType(3), 0);
    EXPECT_EQ(GetParameterBlockType(6), 0);
    // The texts stay where they are.
    EXPECT_EQ(GetParameterName(4), GetParameterName(4));
}

TEST(ParameterTypeRegistry, CodeByBlockType)
{
    // Block 20 maps to code 17 even though code 17's row is not pinned above; unknown block types,
    // 0 included, give 0.
    EXPECT_EQ(GetParameterByBlockType(19), 16);
    EXPECT_EQ(GetParameterByBlockType(20), 17);
    EXPECT_EQ(GetParameterByBlockType(221), 9);
    EXPECT_EQ(GetParameterByBlockType(216), 157);
    EXPECT_EQ(GetParameterByBlockType(217), 158);
    EXPECT_EQ(GetParameterByBlockType(300), 263);
    EXPECT_EQ(GetParameterByBlockType(0), 0);
    EXPECT_EQ(GetParameterByBlockType(999), 0);
    EXPECT_EQ(GetParameterByBlockType(-1), 0);
}

TEST(ParameterTypeRegistry, FirstRegistrationStays)
{
    VParameterTypeRegistry r;
    // Get on an empty registry still returns an entry, and its block type is 0.
    EXPECT_EQ(r.Get(5).blockType, 0);  // empty registry: nothing to fall back on
    RegisterParameterType(r, 7, 100, L"SPEED", L"Скорость вагона", L"км/ч");
    // The second registration of code 7 is ignored, so the table keeps 2 rows, not 3.
    RegisterParameterType(r, 7, 200, L"OTHER", L"Другое", L"м");
    RegisterParameterType(r, 3, 0, L"SITUATION", L"Ситуация", L"");
    ASSERT_EQ(r.GetEntries().size(), 2u);
    const VParameterTypeInfo& e = r.Get(7);
    EXPECT_EQ(e.blockType, 100);
    EXPECT_EQ(e.key, L"SPEED");
    EXPECT_EQ(e.name, L"Скорость вагона");
    EXPECT_EQ(e.unit, L"км/ч");
    // Fallbacks go to the lowest code of this registry.
    EXPECT_EQ(r.Get(99).key, L"SITUATION");
    EXPECT_EQ(r.GetCodeByBlockType(555), 3);
    EXPECT_EQ(r.GetCodeByBlockType(100), 7);
}

}  // namespace

}  // namespace paramtypes_test
