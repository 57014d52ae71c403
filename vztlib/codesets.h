#pragma once

#include <cstdint>

#include "baselib/constset.h"
// The train-category sets (ALL_TRAIN_CATEGORIES, TRAIN_CATEGORIES_NO_EMPTY,
// HIGH_SPEED_CATEGORIES, PASS_FREIGHT_CATEGORIES, PASSENGER_CATEGORIES,
// FREIGHT_CATEGORIES) live with the speed sets in the base library, which
// needs them; they are part of this header's vocabulary through this include.
#include "baselib/speeds.h"

// Constant code sets that code all over the program tests against, so that
// every part classifies the same codes the same way. All are compile-time
// constants: membership tests (contains/count) and, for the ordered ones,
// iteration in ascending order need no initialisation and no lock.

// An overstep type code: the base type in the low 16 bits, marking bits in
// the top byte (bit 24, bit 25 = pit at an insulated joint, bit 26). A member
// with marking bits matches only a code with exactly those bits; callers
// test either the full code or its base type (code & 0xFFFF).
constexpr int32_t MarkedOverstepType(int32_t baseType, int32_t marks)
{
    return static_cast<int32_t>((static_cast<uint32_t>(marks) << 24) | static_cast<uint32_t>(baseType));
}

// Overstep type sets.
inline constexpr auto KM_SCORE_MAIN_TYPES = MakeConstSet<int32_t>(
    1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 37, 38, 53, 54, 55, 74, 77, 81, 84, 85, 86, 87, 92, 93, 96, 101,
    102, 103, 104, 10011, MarkedOverstepType(5, 1), MarkedOverstepType(6, 1), MarkedOverstepType(5, 2),
    MarkedOverstepType(6, 2), MarkedOverstepType(5, 3), MarkedOverstepType(6, 3), MarkedOverstepType(13, 1),
    MarkedOverstepType(14, 1), MarkedOverstepType(9, 1), MarkedOverstepType(11, 1), MarkedOverstepType(11, 4),
    MarkedOverstepType(11, 5));
inline constexpr auto KM_SCORE_CURVE_TYPES = MakeConstSet<int32_t>(56, 57, 58, 59, 76, 94, 10083);
inline constexpr auto KM_SCORE_EXTRA_TYPES = MakeConstSet<int32_t>(4, 21, 22, 83, 90, 97, 20100, 20101);
inline constexpr auto RESTRICTION_TYPES = MakeConstSet<int32_t>(
    1, 2, 3, 4, 5, 6, 9, 11, 12, 13, 14, 17, 18, 21, 22, 37, 38, 56, 57, 58, 59, 74, 76, 77, 84, 85, 86, 87, 90, 92, 93,
    96, 101, 102, 103, 104, 10011, 10012, 20100, 20101, MarkedOverstepType(5, 1), MarkedOverstepType(6, 1),
    MarkedOverstepType(5, 2), MarkedOverstepType(6, 2), MarkedOverstepType(5, 3), MarkedOverstepType(6, 3),
    MarkedOverstepType(13, 1), MarkedOverstepType(14, 1), MarkedOverstepType(9, 1), MarkedOverstepType(11, 1),
    MarkedOverstepType(11, 4), MarkedOverstepType(11, 5));
inline constexpr auto GEOMETRY_TYPES =
    MakeConstSet<int32_t>(1, 2, 3, 5, 6, 9, 11, 12, 13, 14, 17, 18, 19, 20, 37, 38, 53, 54, 55, 59, 74, 77, 81, 84, 85,
                          87, 96, 101, 102, 103, 104);
inline constexpr auto MEAN_STAT_TYPES =
    MakeConstSet<int32_t>(29, 30, 10016, 10017, 10018, 10036, 10043, 10044, 10047, 10048, 10051, 10052, 10055, 10056,
                          10057, 10058, 10066, 10067, 10074);
inline constexpr auto SD_STAT_TYPES =
    MakeConstSet<int32_t>(44, 45, 10019, 10020, 10021, 10037, 10045, 10046, 10049, 10050, 10053, 10054, 10068, 10069,
                          10070, 10071, 10072, 10073, 10075);
inline constexpr auto STAT_TYPES = UniteConstSets(MEAN_STAT_TYPES, SD_STAT_TYPES, 10038);
inline constexpr auto PIT_TYPES =
    MakeConstSet<int32_t>(5, 6, MarkedOverstepType(5, 1), MarkedOverstepType(6, 1), MarkedOverstepType(5, 2),
                          MarkedOverstepType(6, 2), MarkedOverstepType(5, 3), MarkedOverstepType(6, 3));
inline constexpr auto PIT_LEFT_TYPES =
    MakeConstSet<int32_t>(5, MarkedOverstepType(5, 1), MarkedOverstepType(5, 2), MarkedOverstepType(5, 3));
inline constexpr auto PIT_RIGHT_TYPES =
    MakeConstSet<int32_t>(6, MarkedOverstepType(6, 1), MarkedOverstepType(6, 2), MarkedOverstepType(6, 3));
inline constexpr auto JOINT_PIT_TYPES = MakeConstSet<int32_t>(MarkedOverstepType(5, 2), MarkedOverstepType(6, 2),
                                                              MarkedOverstepType(5, 3), MarkedOverstepType(6, 3));
inline constexpr auto RICH_TYPES =
    MakeConstSet<int32_t>(13, 14, MarkedOverstepType(13, 1), MarkedOverstepType(14, 1), 92);
inline constexpr auto DISTORTION_TYPES =
    MakeConstSet<int32_t>(11, MarkedOverstepType(11, 1), MarkedOverstepType(11, 4), MarkedOverstepType(11, 5));
inline constexpr auto LEVEL_TYPES = MakeConstSet<int32_t>(9, MarkedOverstepType(9, 1));
inline constexpr auto WIDTH_TYPES = MakeConstSet<int32_t>(1, 2);
inline constexpr auto WEAR_TYPES = MakeConstSet<int32_t>(4);
inline constexpr auto ZAZOR_TYPES = MakeConstSet<int32_t>(21, 22);
inline constexpr auto CANTING_STAR_TYPES = MakeConstSet<int32_t>(10039, 10040, 10041, 10042);
inline constexpr auto CANTING_TYPES = MakeConstSet<int32_t>(79, 80, 1079, 1080);
inline constexpr auto NPK_STAR_TYPES = MakeConstSet<int32_t>(10076, 10077, 10078, 10079);
inline constexpr auto NPK_TYPES = MakeConstSet<int32_t>(106, 107, 1106, 1107);

// Overstep categories whose oversteps are marked "Км исключен из оценки".
inline constexpr auto KM_EXCLUDED_CATEGORIES = MakeConstSet<int32_t>(1, 2, 7);

// Plan element types: 0 straight, 1 partial straight, 2 complex straight,
// 3 curve, 4 partial curve, 5 side track, 6 circular curve, 7 transition curve.
inline constexpr auto CURVE_ELEMENT_TYPES = MakeConstSet<int32_t>(3, 6, 7);
inline constexpr auto STRAIGHT_ELEMENT_TYPES = MakeConstSet<int32_t>(0, 1, 2);
inline constexpr auto PARTIAL_ELEMENT_TYPES = MakeConstSet<int32_t>(4, 5);
// Side-track kinds that become plan elements (1 side track, 2 partial curve).
inline constexpr auto SIDEWAY_KINDS = MakeConstSet<int32_t>(1, 2);

// Default scale steps and range of a graph's limit-value settings.
inline constexpr const wchar_t SCALE_STEPS[] =
    L"1;2;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;30;35;40;45;50;55;60;65;70;75;80;85;90;95;100;110;"
    L"120;130;140;150;160;170;180;190;200;300;400;500;600;700;800;900;1000;1500;2000;2500;3000;3500;4000;4500;5000;"
    L"6000;7000;8000;9000;10000";
inline constexpr const wchar_t SCALE_RANGE[] = L"0.1/100/0.1";

// Field keys of the a-priori records.
inline constexpr const wchar_t KEY_ALTITUDE[] = L"altitude";
inline constexpr const wchar_t KEY_DIFFELASTICITY[] = L"diffelasticity";
inline constexpr const wchar_t KEY_LATITUDE[] = L"latitude";
inline constexpr const wchar_t KEY_LONGITUDE[] = L"longitude";
inline constexpr const wchar_t KEY_NAKLTYPE[] = L"nakltype";
inline constexpr const wchar_t KEY_SPEEDLIMIT[] = L"speedlimit";
