/*
 * Holds the measured-parameter panel's table and turns one row plus a ride record into the text
 * that row should show. Each box carries its grid cell, field width, column count and rows. Each
 * row carries a function reading one record member as a double, its decimals and the rule for when
 * it takes a value. GetParamBoxes builds the table once and hands out that single copy.
 * FormatParamRow is called per row with the current record and returns nothing when the row keeps
 * its text.
 */
#include "mv/core/paraminfo.h"

namespace {

// The member of the record a row shows.
#define MV_MEMBER(member) [](const VMvRideInfo& r) -> double { return static_cast<double>(r.member); }

// Short names for the table below. kWhole makes a row print with no decimals.
constexpr int kWhole = VParamRow::kWholeNumber;
constexpr VParamShown kAlways = VParamShown::Always;
// NotNegative and Positive keep a row from taking the values an unmeasured gap or rail length
// carries.
constexpr VParamShown kMeasuredGap = VParamShown::NotNegative;
constexpr VParamShown kMeasuredLength = VParamShown::Positive;

// Braced entries follow VParamBox's field order: title, inProfile, cell, fieldWidth, columns,
// rows. A row gives label, reader, decimals, shown. Fields left out keep their defaults: no
// reader, 1 decimal, Always.
std::vector<VParamBox> MakeParamBoxes()
{
    // Seventeen boxes with inProfile false come first, then seven with it true, twenty-four in
    // all. Only the last box has two columns, so its four rows fill two lines.
    return {
        // The panel's grid.
        {L"ДПП", false, {0, 0, 1, 1}, 80, 1,
         {{L"код дпп", MV_MEMBER(dpp), kWhole, kAlways},
          {L"пр. путь", MV_MEMBER(wayPassed), 0, kAlways},
          {L"сист.коорд", MV_MEMBER(raSysCoord), kWhole, kAlways}}},
        {L"Просадки", false, {0, 1, 1, 1}, 60, 1,
         {{L"левая", MV_MEMBER(pitLeft), 1, kAlways}, {L"правая", MV_MEMBER(pitRight), 1, kAlways}}},
        {L"Рихтовки", false, {0, 2, 1, 1}, 60, 1,
         {{L"левая", MV_MEMBER(richLeft), 1, kAlways}, {L"правая", MV_MEMBER(richRight), 1, kAlways}}},
        {L"Температура", false, {0, 3, 1, 1}, 60, 1,
         {{L"левая", MV_MEMBER(tempLeft), 1, kAlways}, {L"правая", MV_MEMBER(tempRight), 1, kAlways}}},
        {L"Износы", false, {0, 4, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(wearLeft), 1, kAlways}, {L"правый", MV_MEMBER(wearRight), 1, kAlways}}},
        {L"Зазор опт.", false, {0, 5, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(zazorLeft), 0, kMeasuredGap}, {L"правый", MV_MEMBER(zazorRight), 0, kMeasuredGap}}},
        {L"Зазор магн.", false, {0, 6, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(magZazorLeft), 0, kMeasuredGap},
          {L"правый", MV_MEMBER(magZazorRight), 0, kMeasuredGap}}},
        {L"Короткие неровности", false, {0, 7, 2, 1}, 60, 1,
         {{L"левый 0.2м", MV_MEMBER(shnl02), 1, kAlways},
          {L"правый 0.2м", MV_MEMBER(shnr02), 1, kAlways},
          {L"левый 0.7м", MV_MEMBER(shnl07), 1, kAlways},
          {L"правый 0.7м", MV_MEMBER(shnr07), 1, kAlways},
          {L"левый 1.5м", MV_MEMBER(shnl15), 1, kAlways},
          {L"правый 1.5м", MV_MEMBER(shnr15), 1, kAlways}}},
        {L"Ускорения буксы", false, {0, 8, 2, 1}, 60, 1,
         {{L"Лев. X", MV_MEMBER(accXLeft), 2, kAlways},
          {L"Лев. Y", MV_MEMBER(accYLeft), 2, kAlways},
          {L"Лев. Z", MV_MEMBER(accZLeft), 2, kAlways},
          {L"Прав. X", MV_MEMBER(accXRight), 2, kAlways},
          {L"Прав. Y", MV_MEMBER(accYRight), 2, kAlways},
          {L"Прав. Z", MV_MEMBER(accZRight), 2, kAlways}}},
        {L"Коорд. СНС", false, {1, 0, 1, 1}, 80, 1,
         {{L"широта", MV_MEMBER(gpsLat), 4, kAlways},
          {L"долгота", MV_MEMBER(gpsLong), 4, kAlways},
          {L"высота", MV_MEMBER(gpsAlt), 1, kAlways}}},
        {L"Ускорения", false, {1, 1, 1, 1}, 60, 1,
         {{L"верт", MV_MEMBER(uskVert), 1, kAlways},
          {L"гор", MV_MEMBER(uskHor), 1, kAlways},
          {L"продол", MV_MEMBER(uskLinear), 1, kAlways}}},
        {L"ШК", false, {1, 2, 1, 1}, 60, 1,
         {{L"спереди", MV_MEMBER(widthFront), 1, kAlways},
          {L"главная", MV_MEMBER(width), 1, kAlways},
          {L"сзади", MV_MEMBER(widthBack), 1, kAlways}}},
        {L"Коорд. ИНС", false, {2, 0, 1, 1}, 80, 1,
         {{L"широта", MV_MEMBER(gyrLat), 4, kAlways}, {L"долгота", MV_MEMBER(gyrLong), 4, kAlways}}},
        {L"Уровень/Уклон", false, {2, 1, 1, 1}, 60, 1,
         {{L"уровень", MV_MEMBER(level), 1, kAlways}, {L"уклон", MV_MEMBER(grad), 1, kAlways}}},
        {L"Крен/Тангаж", false, {2, 2, 1, 1}, 60, 1,
         {{L"крен", MV_MEMBER(gyrKren), 3, kAlways}, {L"тангаж", MV_MEMBER(gyrTangage), 3, kAlways}}},
        {L"План", false, {2, 7, 1, 1}, 60, 1,
         {{L"кривизна", MV_MEMBER(curv), 1, kAlways}, {L"курс", MV_MEMBER(kurs), 1, kAlways}}},
        {L"Длина рельса", false, {2, 8, 1, 1}, 60, 1,
         {{L"левая", MV_MEMBER(railLenLeft), 1, kMeasuredLength},
          {L"правая", MV_MEMBER(railLenRight), 1, kMeasuredLength}}},
        // The inner grid of the rail profile.
        {L"", true, {0, 0, 1, 1}, 60, 1,
         {{L"шк", MV_MEMBER(pprWidth), 1, kAlways},
          {L"изн. лев", MV_MEMBER(pprWearLeft), 1, kAlways},
          {L"изн. пр", MV_MEMBER(pprWearRight), 1, kAlways}}},
        {L"Износ внутр.", true, {0, 1, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(pprWearIntLeft), 1, kAlways}, {L"правый", MV_MEMBER(pprWearIntRight), 1, kAlways}}},
        {L"Износ внешн.", true, {0, 2, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(pprWearExtLeft), 1, kAlways}, {L"правый", MV_MEMBER(pprWearExtRight), 1, kAlways}}},
        {L"Износ верт.", true, {0, 3, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(wearVertLeft), 1, kAlways}, {L"правый", MV_MEMBER(wearVertRight), 1, kAlways}}},
        {L"Подуклонка", true, {1, 0, 1, 1}, 60, 1,
         {{L"левая", MV_MEMBER(pprPodLeft), 1, kAlways}, {L"правая", MV_MEMBER(pprPodRight), 1, kAlways}}},
        {L"Наклон", true, {1, 1, 1, 1}, 60, 1,
         {{L"левый", MV_MEMBER(pprNakLeft), 1, kAlways}, {L"правый", MV_MEMBER(pprNakRight), 1, kAlways}}},
        // The record holds no rail-end steps: the rows stay empty.
        {L"Ступенька", true, {1, 2, 1, 2}, 60, 2, {{L"левый X"}, {L"прав X"}, {L"левый Y"}, {L"прав Y"}}},
    };
}

#undef MV_MEMBER

}  // namespace

// The function-local static is built on the first call and shared by every later one. Its
// construction is thread-safe since C++11, and the returned reference stays valid until the
// program ends.
const std::vector<VParamBox>& GetParamBoxes()
{
    static const std::vector<VParamBox> boxes = MakeParamBoxes();
    return boxes;
}

std::optional<std::wstring> FormatParamRow(const VParamRow& row, const VMvRideInfo& info)
{
    // A row without a reader, as in the last box, never gets text, so its field keeps what it
    // shows.
    if (!row.value)
        return std::nullopt;
    const double value = row.value(info);
    // The negated comparisons also refuse NaN. With NotNegative, -1 and NaN give nothing while 0
    // gives text. With Positive, 0 is refused as well.
    if ((row.shown == VParamShown::NotNegative && !(value >= 0)) || (row.shown == VParamShown::Positive && !(value > 0)))
        return std::nullopt;
    // kWholeNumber maps to zero decimals, so the dpp row calls FormatFixed with 0. Other rows pass
    // their own count, such as 4 for the latitudes and 2 for the axle-box accelerations.
    return FormatFixed(value, row.decimals == VParamRow::kWholeNumber ? 0 : row.decimals);
}
