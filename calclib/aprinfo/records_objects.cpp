// Switches, crossings, RFID and GNSS marks, rail types, sleepers and joints.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/recordio.h"

// Explicit instantiations of VAprinfoFields, one per record type paired with a second record type,
// so the template's members are generated in this unit for these types.
template class VAprinfoFields<VAprinfoSwitchRecord, VAprinfoObjectRecord>;
template class VAprinfoFields<VAprinfoCrossing, VAprinfoBasicLabel>;
template class VAprinfoFields<VAprinfoRFID, VAprinfoBasicLabel>;
template class VAprinfoFields<VAprinfoGNSSLabel, VAprinfoBasicLabel>;
template class VAprinfoFields<VAprinfoRailRecord, VAprinfoIndexDescrRecord>;
template class VAprinfoFields<VAprinfoSpalaRecord, VAprinfoIndexRecord>;

// ------------------------------------------------------------------ switch

namespace {
// The three lengths of a switch with one cross mark; GetSwitchMarkLength returns one of them or
// their sum.
struct SwitchLengths {
    double front, middle, rear;
};

// Keyed by the exact cross-mark text; built once, on the first call, and shared by later calls.
const std::map<std::wstring, SwitchLengths>& SwitchTable()
{
    static const std::map<std::wstring, SwitchLengths> table = {
        {L"1/5", {0.704, 13.741, 1.385}},        {L"1/6", {0.737, 15.426, 1.38}},
        {L"1/7", {1.712, 18.98, 1.735}},         {L"1/9", {2.359, 25.185, 2.2}},
        {L"1/11", {2.765, 28.048, 2.55}},        {L"1/11п", {2.765, 28.048, 8.83}},
        {L"1/18", {3.836, 49.264, 4.428}},       {L"1/18п", {3.836, 49.258, 8.72}},
        {L"проект 2870", {3.832, 49.258, 8.57}}, {L"1/22", {5.034, 60.446, 5.06}},
        {L"1/22п", {2.165, 69.91, 7.8}},         {L"Дв.перекр.", {10, 27, 10}},
        {L"Гл.пер.2/6", {10, 0, 10}},            {L"Гл.пер.2/9", {10, 0, 10}},
        {L"Гл.пер.2/11", {10, 0, 10}},
    };
    return table;
}

// Zero counts as positive, so a switch whose x equals o still gets its front and rear ends on the
// + side.
double Sgn(double v) { return v >= 0 ? 1.0 : -1.0; }
}  // namespace

// Parts 1, 2 and 3 pick the front, middle and rear lengths; any other part gives their sum. A mark
// missing from the table uses 2.5, 25 and 2.5, so "1/11" with part 0 gives 2.765 + 28.048 + 2.55 =
// 33.363, and an unknown mark gives 30.
double GetSwitchMarkLength(const std::wstring& crossMark, unsigned part)
{
    const auto& table = SwitchTable();
    auto it = table.find(crossMark);
    const SwitchLengths l = it != table.end() ? it->second : SwitchLengths{2.5, 25.0, 2.5};
    switch (part) {
    case 1:
        return l.front;
    case 2:
        return l.middle;
    case 3:
        return l.rear;
    default:
        return l.front + l.middle + l.rear;
    }
}

VAprinfoSwitchRecord::VAprinfoSwitchRecord(int32_t dir_, int32_t side_, double o_, const std::wstring& num_,
                                           const std::wstring& crossMark, uint32_t uid_)
    : dir(dir_), side(side_), o(o_), x(o_), num(num_), cross_mark(crossMark), uid(uid_)
{
    // ComputeExtent(false) sets x from o and the direction, then derives base and end.
    isThere = true;
    ComputeExtent(false);
}

// x lies the middle length past o in direction dir; the front end lies the front length beyond o,
// away from x, and the rear end the rear length beyond x, away from o; base and end are the
// smaller and the larger. For "1/11" with o 100 and dir 1: x is 128.048, the front 97.235 and the
// rear 130.598.
void VAprinfoSwitchRecord::ComputeExtent(bool keepXWithoutDirection)
{
    const double l1 = GetSwitchMarkLength(cross_mark, 1);
    const double l2 = GetSwitchMarkLength(cross_mark, 2);
    const double l3 = GetSwitchMarkLength(cross_mark, 3);
    // When dir is neither 1 nor -1, keepXWithoutDirection keeps an x already loaded; otherwise x
    // falls back to o.
    if (dir == 1)
        x = o + l2;
    else if (dir == -1)
        x = o - l2;
    else if (!keepXWithoutDirection)
        x = o;
    frontEnd = o + l1 * Sgn(o - x);
    rearEnd = x + l3 * Sgn(x - o);
    base = std::min(frontEnd, rearEnd);
    end = std::max(frontEnd, rearEnd);
}

bool VAprinfoSwitchRecord::LoadKeys(const VDataTree& tree, const std::wstring& prefix, uint64_t index)
{
    // A failed base load returns false and leaves the extent as it was; a successful one
    // recomputes it from the loaded fields and keeps a loaded x for a switch without direction.
    if (!VAprinfoFields::LoadKeys(tree, prefix, index))
        return false;
    ComputeExtent(true);
    return true;
}

// -------------------------------------------------------------------- GNSS

double VAprinfoGNSSLabel::RoundToMinute(double v)
{
    // Rounds to the nearest multiple of 1/60, and a value exactly halfway goes to the lower one.
    // For 0.0125, lower is 0 and upper is 0.01667; the distances are 0.0125 and 0.00417, so upper
    // is returned.
    const double lower = std::floor(v * 60.0) / 60.0;
    const double upper = lower + 1.0 / 60.0;
    return (v - lower) <= (upper - v) ? lower : upper;
}

// ---------------------------------------------------------- sleeper, joint

std::wstring GetSpalaTypeDbText(int code)
{
    static const wchar_t* const kTexts[] = {
        L"ЖБ (до 96)",
        L"ЖБ",
        L"Дерев.",
        L"Дерев. сост.",
        L"Метал.",
        L"Брусья м/д",
        L"Брусья м/жб",
        L"Метал. поперечины",
        L"Брусья п. дерев.",
        L"Брусья п. дерев. клееные",
        L"Плиты и блоки жб для пути",
        L"Плиты безбал. мост. полотна",
        L"Плиты жб стрел.",
        L"Брусья п. жб",
        L"Шпалы жб пж.",
        L"Комб. решётка",
        L"ЖБ (до 2005)",
    };
    // Codes 1 to 17 index the table counting from 1; 0, negatives and codes above 17 give the
    // error text.
    if (code < 1 || code > static_cast<int>(std::size(kTexts)))
        return L"Некорректное значение";
    return kTexts[code - 1];
}

std::wstring VAprinfoChamJointRecord::GetTypeText() const
{
    // Values 1 to 3 have texts; any other value gives an empty string.
    switch (value) {
    case 1:
        return L"Уравн.стык";
    case 2:
        return L"Уравн.прибор";
    case 3:
        return L"Не указано";
    default:
        return std::wstring();
    }
}
