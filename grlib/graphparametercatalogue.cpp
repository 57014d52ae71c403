/*
 * Builds the process-wide catalogue of graph data expressions and their dialog names.
 * BuildCatalogue copies the static row table in order and expands its single marker row into six
 * entries made from the parameter registry. GetGraphParameterCatalogue builds this once and hands
 * out the same const object. FindName and FindExpression scan the stored entries linearly and
 * return references into them, or into a shared empty string on a miss. Since the global catalogue
 * is const after construction, those references stay valid for the rest of the process.
 */
#include "grlib/graphparametercatalogue.h"

#include <boost/format.hpp>

#include "vztlib/paramtypes.h"

namespace {

// A row of the static table holds two literal pointers. The marker row standing for the registry
// block is the one whose expression pointer is null.
struct Row {
    const wchar_t* expression;
    const wchar_t* name;
};

// The catalogue in the order the dialog lists it. A few names carry Latin
// letters that look like Cyrillic ones, kept as users' files know them: the
// p of the rail temperatures, of "pельса" in rows 18 to 25, 36 and 37 and of
// "Зазоp" in rows 24 to 33; "Co" in rows 101 and 102; the c of "м/c2" in
// row 47 (rows 48 and 49 write it with the Cyrillic letter).
const Row kRows[] = {
    {L"PARAMETER(WIDTH)", L"ШК (стандарт) [мм]"},
    {L"PARAMETER(WIDTH_FRONT)", L"ШК (спереди/салон) [мм]"},
    {L"PARAMETER(WIDTH_BACK)", L"ШК (сзади/дизель) [мм]"},
    {L"PARAMETER(KURS)", L"Курс [рад]"},
    {L"PARAMETER(GRADIENT)", L"Уклон [‰]"},
    {L"PARAMETER(LEVEL)", L"Уровень [мм]"},
    {L"PARAMETER(MID_LEVEL)", L"Ср. уровень [мм]"},
    {L"PARAMETER(PIT_LEFT)", L"Просадка левая [мм]"},
    {L"PARAMETER(PIT_RIGHT)", L"Просадка правая [мм]"},
    {L"PARAMETER(CURV)", L"Кривизна (ПЭВМ-1) [мм]"},
    {L"PARAMETER(CURV_FROM_KURS)", L"Кривизна [мм]"},
    {L"PARAMETER(MID_CURV)", L"Ср. кривизна (ПЭВМ-1) [мм]"},
    {L"PARAMETER(MID_CURV_FROM_KURS)", L"Ср. кривизна [мм]"},
    {L"PARAMETER(DIST_LONG)", L"Перекос длинный [мм]"},
    {L"PARAMETER(RICH_LEFT)", L"Рихтовка левая [мм]"},
    {L"PARAMETER(RICH_RIGHT)", L"Рихтовка правая [мм]"},
    {L"PARAMETER(SPEED)", L"Скорость ВПС [км/ч]"},
    {L"PARAMETER(TEMP_LEFT)", L"Темпеpатуpа левого pельса [°C]"},
    {L"PARAMETER(TEMP_RIGHT)", L"Темпеpатуpа правого pельса [°C]"},
    {L"PARAMETER(PPR_TEMP_LEFT)", L"Темпеpатуpа левого pельса (ППР) [°C]"},
    {L"PARAMETER(PPR_TEMP_RIGHT)", L"Темпеpатуpа правого pельса (ППР) [°C]"},
    {L"PARAMETER(RA_TEMP_LEFT)", L"Темпеpатуpа левого pельса (РА) [°C]"},
    {L"PARAMETER(RA_TEMP_RIGHT)", L"Темпеpатуpа правого pельса (РА) [°C]"},
    {L"PARAMETER(ZAZOR_LEFT)", L"Зазоp левого pельса (опт.) [мм]"},
    {L"PARAMETER(ZAZOR_RIGHT)", L"Зазоp правого pельса (опт.) [мм]"},
    {L"PARAMETER(MAG_ZAZOR_LEFT)", L"Зазоp левого рельса (магн.) [мм]"},
    {L"PARAMETER(MAG_ZAZOR_RIGHT)", L"Зазоp правого рельса (магн.) [мм]"},
    {L"PARAMETER(PPR_ZAZOR_LEFT)", L"Зазоp левого рельса (ППР) [мм]"},
    {L"PARAMETER(PPR_ZAZOR_RIGHT)", L"Зазоp правого рельса (ППР) [мм]"},
    {L"PARAMETER(RA_ZAZOR_LEFT)", L"Зазоp левого рельса (РА) [мм]"},
    {L"PARAMETER(RA_ZAZOR_RIGHT)", L"Зазоp правого рельса (РА) [мм]"},
    {L"PARAMETER(JOINTS_LEFT)", L"Зазоp левого рельса [мм]"},
    {L"PARAMETER(JOINTS_RIGHT)", L"Зазоp правого рельса [мм]"},
    {L"PARAMETER(RAIL_LEN_LEFT)", L"Длина рельса (левая нить)"},
    {L"PARAMETER(RAIL_LEN_RIGHT)", L"Длина рельса (правая нить)"},
    {L"PARAMETER(WEAR_LEFT)", L"Износ левого pельса [мм]"},
    {L"PARAMETER(WEAR_RIGHT)", L"Износ правого pельса [мм]"},
    {L"PARAMETER(UNI_WEAR)", L"Объединенный износ по нагруженной нити [мм]"},
    {L"PARAMETER(UNI_WEAR_UNLOADED)", L"Объединенный износ по ненагруженной нити [мм]"},
    {L"PARAMETER(WIDTH_CORRECTION_WEAR)", L"Износ учитываемый при оценке ШК [мм]"},
    {L"PARAMETER(UGON_LEFT)", L"Угон левого рельса [мм]"},
    {L"PARAMETER(UGON_RIGHT)", L"Угон правого рельса [мм]"},
    {L"PARAMETER(SLEEPERS)", L"Шпалы"},
    {L"PARAMETER(BEACONS_LEFT)", L"Сдвижки маячных меток (левая нить) [мм]"},
    {L"PARAMETER(BEACONS_RIGHT)", L"Сдвижки маячных меток (правая нить) [мм]"},
    {L"PARAMETER(UNI_WEAR_SENSOR)", L"Объединенный износ (ПЭВМ-1) [мм]"},
    {L"PARAMETER(USK_VERT)", L"Вертикальное ускорение [м/c2]"},
    {L"PARAMETER(USK_HOR)", L"Горизонтальное ускорение [м/с2]"},
    {L"PARAMETER(USK_LINEAR)", L"Продольное ускорение [м/с2]"},
    {L"PARAMETER(KREN)", L"Гироскопный крен [рад]"},
    {L"PARAMETER(TANGAGE)", L"Гироскопный тангаж [рад]"},
    {L"ANP_REAL(0)", L"Анп Пасс."},
    {L"ANP_REAL(4)", L"Анп Сапсан"},
    {L"ANP_REAL(5)", L"Анп Стриж"},
    {L"ANP_REAL(6)", L"Анп Ласточка"},
    {L"ANP_REAL(7)", L"Анп Аллегро"},
    {L"ANP_REAL(8)", L"Анп Аллегро с наклоном кузова"},
    {L"ANP_REAL(9)", L"Анп Невский экспресс"},
    {L"PSI_REAL(0)", L"Пси Пасс."},
    {L"PSI_REAL(4)", L"Пси Сапсан"},
    {L"PSI_REAL(5)", L"Пси Стриж"},
    {L"PSI_REAL(6)", L"Пси Ласточка"},
    {L"PSI_REAL(7)", L"Пси Аллегро"},
    {L"PSI_REAL(8)", L"Пси Аллегро с наклоном кузова"},
    {L"PSI_REAL(9)", L"Пси Невский экспресс"},
    {L"PARAMETER(CLIMBING_SPEED)", L"Скорость подъема колеса"},
    {L"PARAMETER(PPR_WIDTH)", L"ППР: ШК [мм]"},
    {L"PARAMETER(PPR_NAK_LEFT)", L"ППР: Наклон левый [рад*100]"},
    {L"PARAMETER(PPR_NAK_RIGHT)", L"ППР: Наклон правый [рад*100]"},
    {L"PARAMETER(PPR_POD_LEFT)", L"ППР: Подуклонка левая [рад*100]"},
    {L"PARAMETER(PPR_POD_RIGHT)", L"ППР: Подуклонка правая [рад*100]"},
    {L"PARAMETER(PPR_IZN_LEFT)", L"ППР: Износ левый [мм]"},
    {L"PARAMETER(PPR_IZN_RIGHT)", L"ППР: Износ правый [мм]"},
    {L"PARAMETER(PPR_IZN_INT_LEFT)", L"ППР: Износ левый по рабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_INT_RIGHT)", L"ППР: Износ правый по рабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_EXT_LEFT)", L"ППР: Износ левый по нерабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_EXT_RIGHT)", L"ППР: Износ правый по нерабочей грани [мм]"},
    {L"PARAMETER(PPR_IZN_VERT_LEFT)", L"ППР: Износ левый вертикальный [мм]"},
    {L"PARAMETER(PPR_IZN_VERT_RIGHT)", L"ППР: Износ правый вертикальный [мм]"},
    {L"PARAMETER(PPR_ZAZOR_LEFT)", L"ППР: Зазор левый [мм]"},
    {L"PARAMETER(PPR_ZAZOR_RIGHT)", L"ППР: Зазор правый [мм]"},
    {L"PARAMETER(EQUIVALENT_CONICITY)", L"ППР: Эквивалентная конусность"},
    {L"SPALA_MARKER", L"RFID метки"},
    {L"MARK(0xFFFF)", L"Все отметки"},
    {L"MARK(0x00FC)", L"Метки оператора"},
    {L"MARK(0x0900)", L"Стрелки левые (ППР)"},
    {L"MARK(0x0600)", L"Стрелки правые (ППР)"},
    {L"MARK(0x0F03)", L"Отметки стрелок"},
    {L"MARK(0x0040)", L"Отметки километров"},
    {L"MARK(0x9000)", L"Накладки"},
    {L"MARK(0x8000)", L"Накладки левые"},
    {L"MARK(0x1000)", L"Накладки правые"},
    {L"PARAMETER(ACTIVE_WIDTH)", L"Ширина колеи [мм]"},
    {L"PARAMETER(PROFILE)", L"Профиль [см]"},
    {L"PARAMETER(DIFF_PROFILE)", L"Отклонения профиля от паспортного положения [мм]"},
    {L"PARAMETER(JAGGY_PROFILE)", L"Вертикальные неровности [мм]"},
    {L"PARAMETER(PLAN_OFFSET)", L"Отклонения плана от паспортного положения [м]"},
    {L"PARAMETER(JAGGY_PLAN)", L"Горизонтальные неровности [мм]"},
    {L"TRAIL_QUERY(SSSP_KM)", L"СССП по километрам [км/ч]"},
    {L"TRAIL_QUERY(SSSP_PK)", L"СССП по пикетам [км/ч]"},
    {L"TRAIL_QUERY(Co_KM)", L"Co по километрам"},
    {L"TRAIL_QUERY(Co_PK)", L"Co по пикетам"},
    {L"APRINFO_SPEED_SECTIONS", L"Участки скоростей по приказу [км/ч]"},
    {L"APRINFO_CURVE_SECTIONS", L"Границы кривых"},
    {L"APRINFO_RADIUS_SECTIONS", L"Радиусы кривых"},
    {L"APRINFO_CURVES", L"Паспортные линии (план)"},
    {L"APRINFO_LEVEL", L"Паспортные линии (уровень)"},
    {L"APRINFO_BRIDGE_SECTIONS", L"Мосты"},
    {L"APRINFO_TUNNEL_SECTIONS", L"Тоннели"},
    {L"APRINFO_CROSSING_SECTIONS", L"Переезды"},
    {L"QUERY(SPEED_SECTIONS)", L"Участки скоростей по приказу из БД [км/ч]"},
    {L"QUERY(NORMA_LEVEL)", L"Норма возвышения из БД [мм]"},
    {L"QUERY(DISTANTION_SECTIONS)", L"Участки дистанций из БД"},
    {L"QUERY(CLASSIFICATION)", L"Класс/категория/груз-ть из БД"},
    {L"QUERY(STATION_SECTIONS)", L"Участки станций из БД"},
    {L"QUERY(PEREGON_SECTIONS)", L"Перегоны из БД"},
    {L"QUERY(BRIDGE_SECTIONS)", L"Участки мостов из БД"},
    {L"QUERY(TUNNEL_SECTIONS)", L"Участки тоннелей из БД"},
    {L"QUERY(CROSSINGS)", L"Переезды из БД"},
    {L"QUERY(SWITCHES)", L"Стрелки из БД"},
    {L"QUERY(CHAMFERED_JOINTS)", L"Уравнительные приборы из БД"},
    {L"QUERY(INSULATED_JOINTS)", L"Изолирующие стыки из БД"},
    {L"QUERY(CROSSTIE_TYPE)", L"Тип шпал из БД"},
    {L"QUERY(RAIL_TYPE)", L"Тип рельсов из БД"},
    {L"QUERY(BRACE_TYPE)", L"Тип скреплений из БД"},
    {L"QUERY(BOLTSLOT)", L"Диаметр отверстий в рельсах из БД"},
    {L"QUERY(LONG_RAILS_LEFT)", L"Плети бесстыкового пути (левые) из БД"},
    {L"QUERY(LONG_RAILS_RIGHT)", L"Плети бесстыкового пути (правые) из БД"},
    {L"PARAMETER(SHNL02)", L"Короткие неровности левого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(SHNL07)", L"Короткие неровности левого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(SHNL15)", L"Короткие неровности левого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(SHNR02)", L"Короткие неровности правого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(SHNR07)", L"Короткие неровности правого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(SHNR15)", L"Короткие неровности правого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(NER_SHORT_LEFT)", L"ППР: Короткие неровности левого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(NER_MID_LEFT)", L"ППР: Короткие неровности левого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(NER_LONG_LEFT)", L"ППР: Короткие неровности левого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(NER_SHORT_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 0.2м [мм]"},
    {L"PARAMETER(NER_MID_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 0.7м [мм]"},
    {L"PARAMETER(NER_LONG_RIGHT)", L"ППР: Короткие неровности правого рельса на базе 1.5м [мм]"},
    {L"PARAMETER(STEP_VERTICAL_LEFT)", L"Ступеньки вертикальные левые [мм]"},
    {L"PARAMETER(STEP_HORIZONTAL_LEFT)", L"Ступеньки горизонтальные левые [мм]"},
    {L"PARAMETER(STEP_VERTICAL_RIGHT)", L"Ступеньки вертикальные правые [мм]"},
    {L"PARAMETER(STEP_HORIZONTAL_RIGHT)", L"Ступеньки горизонтальные правые [мм]"},
    // Rows 145 to 150 come from the parameter registry, codes 191 to 196.
    {nullptr, nullptr},
    {L"CAMERA_UNDERCARRIAGE_LEFT", L"Подвагонная камера (левая)"},
    {L"CAMERA_UNDERCARRIAGE_RIGHT", L"Подвагонная камера (правая)"},
};

// The registry loop runs over the half-open range from kFirstRegistryCode to kFirstRegistryCode +
// kRegistryRows, that is 191 up to but not including 197. Changing either constant changes how
// many entries replace the marker row, and it shifts the index of every later entry, including the
// two camera rows.
constexpr int kFirstRegistryCode = 191;
constexpr int kRegistryRows = 6;

// Rows are copied in table order, so catalogue indices follow the dialog's order. The marker row
// is replaced in place by six entries, so the catalogue holds five more entries than kRows has
// rows.
VGraphParameterCatalogue BuildCatalogue()
{
    VGraphParameterCatalogue catalogue;
    for (const Row& row : kRows) {
        // Only the expression pointer is tested to recognise the marker. Any row with a non-null
        // expression is copied as it stands, name included.
        if (row.expression != nullptr) {
            catalogue.Add(row.expression, row.name);
            continue;
        }
        // Each code yields an expression of the form PARAMETER(key) and a name of the form "name
        // [unit]", the same shapes the literal rows use. The key, name and unit text all come from
        // the registry calls for that code.
        for (int code = kFirstRegistryCode; code < kFirstRegistryCode + kRegistryRows; ++code) {
            catalogue.Add((boost::wformat(L"PARAMETER(%1%)") % GetParameterKey(code)).str(),
                          (boost::wformat(L"%1% [%2%]") % GetParameterName(code) % GetParameterUnit(code)).str());
        }
    }
    return catalogue;
}

}  // namespace

// Entries are appended without a duplicate check, so a repeated expression or name is stored again
// and lookups keep finding the earlier entry. Appending to a deque leaves references to existing
// entries valid, so references returned earlier survive later calls to Add.
void VGraphParameterCatalogue::Add(const std::wstring& expression, const std::wstring& name)
{
    entries_.emplace_back(expression, name);
}

const std::wstring& VGraphParameterCatalogue::FindName(const std::wstring& expression) const
{
    // When an expression is listed twice, the earlier entry always wins. For example,
    // "PARAMETER(PPR_ZAZOR_LEFT)" occurs twice in the table, so FindName gives the rail-gap name
    // listed first and never "ППР: Зазор левый [мм]".
    for (const auto& entry : entries_) {
        if (entry.first == expression) {
            return entry.second;
        }
    }
    // empty_ is never written, so this reference stays valid for as long as the catalogue does. A
    // caller can tell a miss only by the result being empty.
    return empty_;
}

const std::wstring& VGraphParameterCatalogue::FindExpression(const std::wstring& name) const
{
    // The same linear scan runs over the name column. Because the two duplicate entries carry
    // different names, "ППР: Зазор левый [мм]" still maps back to "PARAMETER(PPR_ZAZOR_LEFT)".
    for (const auto& entry : entries_) {
        if (entry.second == name) {
            return entry.first;
        }
    }
    // On a miss this returns the shared empty member, as FindName does.
    return empty_;
}

const VGraphParameterCatalogue& GetGraphParameterCatalogue()
{
    // The registry calls inside BuildCatalogue therefore run during the first call to this
    // function, not at program start-up.
    static const VGraphParameterCatalogue catalogue = BuildCatalogue();
    return catalogue;
}
