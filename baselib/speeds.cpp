/*
 * Holds the name tables for train categories and ride kinds, and implements VSpeeds, a set of
 * speed limits kept per category. The entries live in a map that copies share, counted by holders.
 * Every change goes through ChangeEntries, which takes a private copy when the map is shared, and
 * is followed by Refresh, which copies the categories below kHeld into held_, marks them in
 * present_ and finds the largest entry. Pack and SetFromPacked convert the speeds to and from
 * words keyed by category bits.
 */
#include "baselib/speeds.h"

#include <algorithm>
#include <ostream>

namespace {

// Rows are indexed by category number, so their order must follow the categories; the bits do not
// follow that order (row 10 has 0x2000).
struct CategoryInfo {
    const wchar_t* name;
    // Label before the speed in ToString (followed by the speed and ")").
    const wchar_t* label;
    // Abbreviation before the speed in the short and compact forms.
    const wchar_t* abbreviation;
    uint16_t bit;
};

// Indexed by category. "/Cтриж(" begins with a Latin C and "/cр." with a
// Latin c: the texts are kept exactly as the program has always shown them.
constexpr CategoryInfo kCategories[] = {
    {L"пасс", L"", L"", 0x0001},
    {L"груз", L"", L"", 0x0002},
    {L"прж", L"/", L"/", 0x0004},
    {L"ср взв", L"/Средн.(", L"/cр.", 0x0008},
    {L"сапсан", L"/Сапсан(", L"сапс", 0x0010},
    {L"стриж", L"/Cтриж(", L"стр", 0x0020},
    {L"ласточка", L"/Ласточка(", L"лст", 0x0040},
    {L"аллегро", L"/Аллегро(", L"алгр", 0x0080},
    {L"аллегро с нк", L"/Аллегро с наклоном кузова(", L"алгр(нк)", 0x0100},
    {L"н.эксп.", L"/Невский эскпресс(", L"н.э.", 0x0200},
    {L"тальго", L"/Тальго(", L"тлг", 0x2000},
    {L"груз. до 120", L"/Груз. до 120(", L"/гр120(", 0x0400},
    {L"груз. до 140", L"/Груз. до 140(", L"/гр140(", 0x0800},
    {L"эксперимент", L"/Эксперимент(", L"эксп.", 0x1000},
};
constexpr std::size_t kCategoryCount = sizeof(kCategories) / sizeof(kCategories[0]);
// Keeps the table and the category list the same length, so indexing by any listed category stays
// in range.
static_assert(kCategoryCount == ALL_TRAIN_CATEGORIES.size());

const VSpeed kNotSet;

// The high-speed part of the short and compact forms: abbreviation, speed, "/".
void AppendHighSpeedPart(const VSpeeds& s, std::wstring& out)
{
    if (!s.HasExtendedCategories())
        return;
    for (VTrainCategory k : HIGH_SPEED_CATEGORIES)
        if (s.HasSpeed(k))
            out += kCategories[k].abbreviation + s.GetSpeed(k).ToString() + L"/";
}

std::wstring PickName(int code, const wchar_t* plus, const wchar_t* minus, const wchar_t* other)
{
    // Code 1 picks the first name, -1 the second, and any other value (0, 2, ...) the third.
    return code == 1 ? plus : code == -1 ? minus : other;
}

}  // namespace

// ---------------------------------------------------------------------------

std::wstring GetTrainCategoryName(VTrainCategory category)
{
    // A category out of range gets an empty name instead of a read past the end of the table.
    return category < kCategoryCount ? kCategories[category].name : L"";
}

uint16_t GetTrainCategoryBit(VTrainCategory category)
{
    return category < kCategoryCount ? kCategories[category].bit : 0;
}

std::set<VTrainCategory> MakeTrainCategorySet(bool extendedOnly)
{
    // Categories 4 to 13 form the extended set, and the set sorts them; the full set adds
    // categories 0 to 3.
    std::set<VTrainCategory> set{4, 5, 6, 7, 8, 9, 10, 13, 11, 12};
    if (!extendedOnly)
        set.insert({0, 1, 2, 3});
    return set;
}

const std::set<VTrainCategory>& GetAllTrainCategories()
{
    static const std::set<VTrainCategory> all = MakeTrainCategorySet(false);
    return all;
}

const std::set<VTrainCategory>& GetExtendedTrainCategories()
{
    static const std::set<VTrainCategory> extended = MakeTrainCategorySet(true);
    return extended;
}

// ---------------------------------------------------------------------------

const VSpeed& VSpeed::Max(const VSpeed& a, const VSpeed& b)
{
    // A not-set a gives b even when b is also not set. A set a wins over a not-set b, and b wins
    // ties, because only b < a returns a.
    if (!a.IsSet())
        return b;
    if (!b.IsSet() || b < a)
        return a;
    return b;
}

std::wstring VSpeed::ToString() const
{
    return IsSet() ? std::to_wstring(value_) : L"-";
}

const VSpeed& GetNotSetSpeed()
{
    return kNotSet;
}

// ---------------------------------------------------------------------------

const VSpeeds::Map& VSpeeds::GetNoEntries()
{
    static const Map none;
    return none;
}

VSpeeds::Map& VSpeeds::ChangeEntries()
{
    // Copy on write: an object with no entries allocates its own, and shared entries (holders
    // other than 1) are copied first, so a change never shows in another VSpeeds. Every write to
    // the map must come through here and be followed by Refresh.
    if (!entries_) {
        entries_ = new Entries;
    } else if (entries_->holders.load(std::memory_order_acquire) != 1) {
        // Another copy holds them: this one takes its own before the change.
        Entries* own = new Entries{entries_->map};
        Release(entries_);
        entries_ = own;
    }
    return entries_->map;
}

void VSpeeds::Refresh()
{
    // held_ slots of categories no longer present keep their old values, but their present_ bits
    // are cleared, and operator!= reads held_ only under a set bit.
    present_ = 0;
    const VSpeed* best = nullptr;
    VTrainCategory bestCategory = 0;
    // For entries {0: 80, 1: 60} the largest is category 0; adding a not-set entry for category 2
    // makes category 2 the largest.
    for (const auto& [k, v] : GetEntries()) {
        if (k < kHeld) {
            held_[k] = v;
            present_ = static_cast<uint16_t>(present_ | (1u << k));
        }
        // The largest entry: one that is not set beats every other, the
        // first in category order wins among equals.
        if (!best || (best->IsSet() && (!v.IsSet() || v.GetValue() > best->GetValue()))) {
            best = &v;
            bestCategory = k;
        }
    }
    // With no entries at all, maxCategory_ becomes kHeld, a value that no held category has.
    maxCategory_ = best ? bestCategory : static_cast<VTrainCategory>(kHeld);
}

VSpeeds::VSpeeds(VSpeed v)
{
    // Every category gets v, even when v is not set, so the object holds an entry for each
    // category.
    Map& entries = ChangeEntries();
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES)
        entries[k] = v;
    Refresh();
}

VSpeeds::VSpeeds(VSpeed pass, VSpeed freight)
{
    // Each SetSpeed refreshes the derived fields, and a not-set pass or freight leaves no entry.
    SetSpeed(0, pass);
    SetSpeed(1, freight);
}

VSpeeds::VSpeeds(VSpeed pass, VSpeed freight, VSpeed empty) : VSpeeds(pass, freight)
{
    SetSpeed(2, empty);
}

VSpeeds::VSpeeds(VSpeed pass, VSpeed freight, VSpeed empty, VSpeed highSpeed) : VSpeeds(pass, freight, empty)
{
    // Categories 11 and 12 follow pass, capped at 120 and 140: pass 100 gives 100 and 100, and
    // pass 160 gives 120 and 140.
    if (pass.IsSet()) {
        Map& entries = ChangeEntries();
        entries[11] = std::min(pass.GetValue(), 120);
        entries[12] = std::min(pass.GetValue(), 140);
    }
    if (highSpeed.IsSet()) {
        Map& entries = ChangeEntries();
        for (VTrainCategory k : HIGH_SPEED_CATEGORIES)
            entries[k] = highSpeed;
    }
    // The direct writes above skip SetSpeed, so the derived fields are rebuilt once here.
    Refresh();
}

const VSpeed& VSpeeds::FindSpeed(VTrainCategory k) const
{
    if (k < kHeld)
        return kNotSet;  // held when present
    const Map& entries = GetEntries();
    auto it = entries.find(k);
    return it == entries.end() ? kNotSet : it->second;
}

bool VSpeeds::HasSpeed(VTrainCategory k) const
{
    return GetSpeed(k).IsSet();
}

bool VSpeeds::HasAnySpeed() const
{
    for (VTrainCategory category : ALL_TRAIN_CATEGORIES)
        if (HasSpeed(category))
            return true;
    return false;
}

bool VSpeeds::HasPassOrFreight() const
{
    return HasSpeed(0) || HasSpeed(1);
}

bool VSpeeds::HasExtendedCategories() const
{
    for (VTrainCategory k : GetExtendedTrainCategories())
        if (HasSpeed(k))
            return true;
    return false;
}

bool VSpeeds::HasFastFreight() const
{
    return HasSpeed(11) || HasSpeed(12);
}

const VSpeed& VSpeeds::GetTopSpeed(bool allCategories) const
{
    return allCategories ? GetMaxSpeed() : GetPassFreightMaxSpeed();
}

const VSpeed& VSpeeds::GetPassFreightMaxSpeed() const
{
    const VSpeed& pass = GetSpeed(0);
    const VSpeed& freight = GetSpeed(1);
    // A not-set freight gives pass, whatever pass is. Otherwise the higher value wins and ties
    // give pass: pass 80 and freight 90 give freight, pass 90 and freight 90 give pass.
    if (!freight.IsSet())
        return pass;
    if (!pass.IsSet() || pass.GetValue() < freight.GetValue())
        return freight;
    return pass;
}

const VSpeed& VSpeeds::GetMinSpeed() const
{
    const VSpeed* best = nullptr;
    VTrainCategory category = 0;
    for (const auto& [k, v] : GetEntries()) {
        // Unlike Refresh, a set value beats a not-set one here: {0: not set, 1: 60, 2: 50} gives
        // category 2. If every entry is not set, the first one is returned.
        if (!best || (v.IsSet() && (!best->IsSet() || v.GetValue() < best->GetValue()))) {
            best = &v;
            category = k;
        }
    }
    // The entry as GetSpeed gives it, the held copy where there is one.
    return best ? GetSpeed(category) : kNotSet;
}

bool VSpeeds::IsAnyLess(const VSpeeds& other) const
{
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES)
        if (GetSpeed(k) < other.GetSpeed(k))
            return true;
    return false;
}

bool VSpeeds::operator!=(const VSpeeds& other) const
{
    // The categories compared are 0 ... 13, all held in place.
    static_assert(ALL_TRAIN_CATEGORIES.size() == kHeld);
    // Objects that share one entry map are equal without any further check.
    if (entries_ == other.entries_)
        return false;
    if (present_ != other.present_)
        return true;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES)
        if ((present_ >> k & 1u) != 0 && held_[k] != other.held_[k])
            return true;
    return false;
}

void VSpeeds::SetSpeed(VTrainCategory k, VSpeed v)
{
    // A set value is stored. A not-set value erases only an entry that is set, so an absent or
    // already not-set entry causes no copy of shared entries. Refresh runs in either case.
    if (v.IsSet()) {
        ChangeEntries()[k] = v;
    } else {
        const Map& entries = GetEntries();
        auto it = entries.find(k);
        if (it != entries.end() && it->second.IsSet())
            ChangeEntries().erase(k);
    }
    Refresh();
}

bool VSpeeds::LimitTo(VSpeed v)
{
    // Returns false and changes nothing when the largest entry is not set (any not-set entry makes
    // it so) or v is not below it. Otherwise every set speed above the limit drops to it: {0: 120,
    // 1: 90} with v = 100 gives {100, 90}.
    const VSpeed max = GetMaxSpeed();  // a copy: the entries change below
    if (!max.IsSet())
        return false;
    if (v.IsSet() && !(v.GetValue() < max.GetValue()))
        return false;
    // A not-set v, or a v below 1, limits every speed to 0.
    const int32_t limit = (!v.IsSet() || v.GetValue() < 1) ? 0 : v.GetValue();
    for (auto& [k, s] : ChangeEntries())
        if (s.IsSet() && s.GetValue() > limit)
            s = limit;
    Refresh();
    return true;
}

void VSpeeds::CapBelowMax(int32_t v)
{
    const VSpeed max = GetMaxSpeed();
    if (!max.IsSet())
        return;
    // The cap is the largest speed minus v, at least 0: with a largest speed of 120 and v = 20,
    // every speed above 100 drops to 100; v = 150 lowers them all to 0.
    int32_t limit = max.GetValue() - v;
    if (limit <= 0)
        limit = 0;
    for (auto& [k, s] : ChangeEntries())
        if (s.IsSet() && s.GetValue() > limit)
            s = limit;
    Refresh();
}

bool VSpeeds::LowerSpeed(VTrainCategory k, VSpeed v)
{
    // Returns false when the category has no set speed or v is not below it; otherwise a set v
    // replaces the speed.
    const VSpeed& current = GetSpeed(k);
    if (!current.IsSet())
        return false;
    if (v.IsSet()) {
        if (!(v.GetValue() < current.GetValue()))
            return false;
        ChangeEntries()[k] = v;
        Refresh();
    }
    return true;
}

void VSpeeds::ReduceSpeed(VTrainCategory k, int32_t v)
{
    const VSpeed current = GetSpeed(k);
    if (current.IsSet()) {
        // The result is clamped at 0, so 80 reduced by 100 gives 0.
        const int32_t reduced = current.GetValue() - v;
        ChangeEntries()[k] = reduced > 0 ? reduced : 0;
        Refresh();
    }
    // Reducing freight (category 1) also caps category 2 at it: freight 60 reduced by 15 is 45, so
    // a speed of 50 in category 2 becomes 45.
    if (k == 1 && HasSpeed(2)) {
        const VSpeed freight = GetSpeed(1);
        if (freight < GetSpeed(2)) {
            ChangeEntries()[2] = freight;
            Refresh();
        }
    }
}

int VSpeeds::Pack(VPackedSpeeds& words) const
{
    // Layout: words[0] holds the mask of category bits, words[1] is zero, then comes one word per
    // set speed in the order of ALL_TRAIN_CATEGORIES, not in bit order. Pass 80 and freight 60
    // give {0x0003, 0, 80, 60} and a return of 4, the number of words used.
    words[0] = 0;
    words[1] = 0;
    int position = 2;
    uint16_t mask = 0;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES) {
        if (!HasSpeed(k))
            continue;
        mask = static_cast<uint16_t>(mask | GetTrainCategoryBit(k));
        // Only the low 16 bits are kept.
        words[position++] = static_cast<int16_t>(static_cast<uint16_t>(GetSpeed(k).GetValue() & 0xFFFF));
    }
    words[0] = static_cast<int16_t>(mask);
    return position;
}

int VSpeeds::SetFromPacked(const VPackedSpeeds& words)
{
    // Starts empty, so categories missing from the mask end with no entry.
    Clear();
    const uint16_t mask = static_cast<uint16_t>(words[0]);
    int position = 2;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES) {
        if (!(mask & GetTrainCategoryBit(k)))
            continue;
        const int16_t speed = words[position++];
        // A negative word leaves the category without an entry but still takes its slot, so the
        // later words stay aligned.
        if (speed >= 0)
            ChangeEntries()[k] = speed;
    }
    Refresh();
    return position;
}

std::wstring VSpeeds::ToString() const
{
    // Pass and freight always appear, with "-" for a missing one; a set category 3 takes the place
    // of the plain /empty part. Pass 80, freight 60 and empty 70 give 80/60/70.
    std::wstring out = GetSpeed(0).ToString() + L"/" + GetSpeed(1).ToString();
    if (HasSpeed(3))
        out += kCategories[3].label + GetSpeed(3).ToString() + L")";
    else if (HasSpeed(2))
        out += L"/" + GetSpeed(2).ToString();
    if (HasExtendedCategories())
        for (VTrainCategory k : HIGH_SPEED_CATEGORIES)
            if (HasSpeed(k))
                out += kCategories[k].label + GetSpeed(k).ToString() + L")";
    if (HasFastFreight()) {
        if (HasSpeed(11))
            out += kCategories[11].label + GetSpeed(11).ToString() + L")";
        if (HasSpeed(12))
            out += kCategories[12].label + GetSpeed(12).ToString() + L")";
    }
    return out;
}

std::wstring VSpeeds::ToShortString() const
{
    std::wstring out;
    // After the high-speed part and pass, categories 12 and 11 come before freight whenever either
    // one is set, so a missing one shows as "-": pass 80, freight 60 and 12 = 90 give 80/90/-/60.
    AppendHighSpeedPart(*this, out);
    out += GetSpeed(0).ToString() + L"/";
    if (HasFastFreight())
        out += GetSpeed(12).ToString() + L"/" + GetSpeed(11).ToString() + L"/" + GetSpeed(1).ToString();
    else
        out += GetSpeed(1).ToString();
    return out;
}

std::wstring VSpeeds::ToCompactString() const
{
    std::wstring out;
    AppendHighSpeedPart(*this, out);
    if (HasFastFreight()) {
        if (HasSpeed(11))
            out += kCategories[11].abbreviation + GetSpeed(11).ToString() + L")";
        if (HasSpeed(12))
            out += kCategories[12].abbreviation + GetSpeed(12).ToString() + L")";
    }
    out += GetSpeed(0).ToString() + L"/" + GetSpeed(1).ToString();
    if (HasSpeed(3))
        out += kCategories[3].abbreviation + GetSpeed(3).ToString();
    else if (HasSpeed(2))
        out += L"/" + GetSpeed(2).ToString();
    return out;
}

VSpeeds MinSpeeds(const VSpeeds& a, const VSpeeds& b)
{
    VSpeeds result;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES) {
        const VSpeed& sa = a.GetSpeed(k);
        const VSpeed& sb = b.GetSpeed(k);
        // For each category the smaller speed by VSpeed's ordering is kept, a on ties; a not-set
        // result leaves no entry, since the result starts empty.
        result.SetSpeed(k, sb < sa ? sb : sa);
    }
    return result;
}

VSpeeds MinSpeeds(const VSpeeds& x, const VSpeeds& y, const VSpeeds& z)
{
    return MinSpeeds(x, MinSpeeds(y, z));
}

VSpeeds GetLoweredSpeeds(const VSpeeds& a, const VSpeeds& b)
{
    VSpeeds result;
    for (VTrainCategory k : ALL_TRAIN_CATEGORIES) {
        const VSpeed& sa = a.GetSpeed(k);
        const VSpeed& sb = b.GetSpeed(k);
        // Only categories set in both and lower in b appear: a {0: 80, 1: 60} and b {0: 70, 1: 60}
        // give {0: 70}.
        if (sa.IsSet() && sb.IsSet() && sb.GetValue() < sa.GetValue())
            result.SetSpeed(k, sb);
    }
    return result;
}

// ---------------------------------------------------------------------------

std::wstring GetKmDirectionName(int direction)
{
    return PickName(direction, L"на нарастание", L"на убывание", L"не определено");
}

std::wstring GetMoveDirectionName(int direction)
{
    return PickName(direction, L"вперед", L"назад", L"не определено");
}

std::wstring GetSideName(int side)
{
    return PickName(side, L"правая", L"левая", L"не определено");
}

std::wstring GetSideShortName(int side)
{
    return PickName(side, L"прав.", L"лев.", L"неопр.");
}

namespace {
struct RideKindNames {
    const wchar_t* name;
    const wchar_t* shortName;
};
constexpr RideKindNames kRideKinds[] = {
    {L"Рабочий", L"Раб."},
    {L"Контрольный", L"Контр."},
    {L"Сверочный", L"Свер."},
    {L"Дополнительный", L"Доп."},
    {L"Отладочный", L"Отл."},
};
constexpr int kRideKindCount = static_cast<int>(sizeof(kRideKinds) / sizeof(kRideKinds[0]));
}  // namespace

std::wstring GetRideKindName(int kind)
{
    return (kind >= 0 && kind < kRideKindCount) ? kRideKinds[kind].name : L"Неизвестно";
}

std::wstring GetRideKindShortName(int kind)
{
    return (kind >= 0 && kind < kRideKindCount) ? kRideKinds[kind].shortName : L"Неизв.";
}

std::wostream& WriteWayCoord(std::wostream& stream, const VWayCoord& coord)
{
    return stream << FormatWayCoord(coord);
}

std::ostream& operator<<(std::ostream& stream, const VSpeed& speed)
{
    // Writes the raw value even when the speed is not set, unlike ToString, which writes "-".
    return stream << speed.GetValue();
}

std::wostream& operator<<(std::wostream& stream, const VSpeed& speed)
{
    return stream << speed.GetValue();
}
