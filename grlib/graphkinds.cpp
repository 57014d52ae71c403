/*
 * Holds the fixed table of graph kinds, each pairing a code with the display name the set-up
 * dialog offers. Each lookup scans the rows in table order and returns an owned copy of the first
 * matching column, or an empty string when nothing matches.
 */
#include "grlib/graphkinds.h"

const std::array<VGraphKindTable::Row, VGraphKindTable::kCount> VGraphKindTable::rows_ = {{
    {L"CONSTANT", L"Константа"},
    {L"RANGE", L"Диапазон"},
    {L"LINE", L"Линия"},
    {L"SPLINE", L"Сплайн"},
    {L"POINT", L"Точки"},
    {L"POINT_LINE", L"Точки соединенные линиями"},
    {L"PICTURES", L"Изображения"},
    {L"BARCHART", L"Гистограмма"},
    {L"SQUARE", L"Прямоугольная область"},
    {L"STICK", L"Вертикальные линии"},
    {L"POINT_STICK", L"Вертикальные линии с точками"},
    {L"XMARK", L"Метки"},
    {L"XLINE", L"Границы"},
    {L"XTEXT", L"Текст на оси X"},
    {L"SECTION", L"Участки"},
    {L"PROF_OBJECTS", L"Объекты на профиле"},
    {L"SLOPE", L"Уклоны"},
    {L"KM", L"Значки километров"},
    {L"BRIDGES", L"Мосты"},
    {L"TUNNELS", L"Тоннели"},
    {L"CROSSINGS", L"Переезды"},
    {L"BUTTSTRAP", L"Накладки"},
    {L"LONG_RAILS", L"Плети бесстыкового пути"},
}};

const VGraphKindTable& VGraphKindTable::Instance()
{
    // No state beyond the constant rows: one object serves every caller.
    static const VGraphKindTable table;
    return table;
}

std::wstring VGraphKindTable::GetCode(std::wstring_view name) const
{
    // This is an exact comparison of the whole view, so a name with a trailing blank or different
    // letter case finds nothing.
    for (const Row& row : rows_) {
        if (row.name == name) {
            return std::wstring(row.code);
        }
    }
    return std::wstring();
}

std::wstring VGraphKindTable::GetName(std::wstring_view code) const
{
    // Codes must match in full, so "POINT" never matches the "POINT_LINE" row, or the reverse.
    for (const Row& row : rows_) {
        if (row.code == code) {
            return std::wstring(row.name);
        }
    }
    return std::wstring();
}
