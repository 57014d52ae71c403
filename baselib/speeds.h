#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "baselib/constset.h"
#include "baselib/waycoord.h"

// ---------------------------------------------------------------------------
// Train categories

// Which kind of train a speed applies to:
// 0 passenger, 1 freight, 2 empty train, 3 medium-weight, 4 to 10 the
// high-speed train kinds, 11 freight up to 120, 12 freight up to 140,
// 13 experimental.
using VTrainCategory = uint16_t;

// Constant category lists, iterated in ascending order.
inline constexpr auto ALL_TRAIN_CATEGORIES = MakeConstSet<VTrainCategory>(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
inline constexpr auto TRAIN_CATEGORIES_NO_EMPTY = MakeConstSet<VTrainCategory>(0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
inline constexpr auto HIGH_SPEED_CATEGORIES = MakeConstSet<VTrainCategory>(4, 5, 6, 7, 8, 9, 10, 13);
inline constexpr auto PASS_FREIGHT_CATEGORIES = MakeConstSet<VTrainCategory>(0, 1, 11, 12);
inline constexpr auto PASSENGER_CATEGORIES = MakeConstSet<VTrainCategory>(0, 4, 5, 6, 7, 8, 9, 10, 13);
inline constexpr auto FREIGHT_CATEGORIES = MakeConstSet<VTrainCategory>(1, 11, 12);
// The passenger categories under the name the norm tables use.
inline constexpr const auto& PassengerCategories = PASSENGER_CATEGORIES;

// "пасс", "груз", ... ; empty for a value outside 0 ... 13.
std::wstring GetTrainCategoryName(VTrainCategory category);
// The category's bit in the mask word of VPackedSpeeds; 0 outside 0 ... 13.
uint16_t GetTrainCategoryBit(VTrainCategory category);

// The ordered category list holding 4 ... 13, and also 0 ... 3 when
// extendedOnly is false.
std::set<VTrainCategory> MakeTrainCategorySet(bool extendedOnly);
// MakeTrainCategorySet(false), built once.
const std::set<VTrainCategory>& GetAllTrainCategories();
// MakeTrainCategorySet(true), built once.
const std::set<VTrainCategory>& GetExtendedTrainCategories();

// ---------------------------------------------------------------------------
// One permitted speed

// A speed in km/h; -1 means "not set" (0 is an ordinary speed).
//
// Careful: < and > treat "not set" asymmetrically (a set speed is both less
// and greater than a speed that is not set), so they are no strict weak
// ordering. Never use them as a sort or map comparator.
class VSpeed {
public:
    static constexpr int32_t NotSet = -1;

    constexpr VSpeed() = default;
    constexpr VSpeed(int32_t value) : value_(value) {}

    constexpr int32_t GetValue() const { return value_; }
    constexpr bool IsSet() const { return value_ != NotSet; }

    // Raw values (-1 compares as a number).
    constexpr bool operator==(const VSpeed&) const = default;

    // false when this is not set; else true when other is not set; else by value.
    constexpr bool operator<(const VSpeed& other) const
    {
        return IsSet() && (!other.IsSet() || value_ < other.value_);
    }
    constexpr bool operator>(const VSpeed& other) const
    {
        return IsSet() && (!other.IsSet() || value_ > other.value_);
    }
    constexpr bool operator>(int32_t value) const
    {
        return IsSet() && (value == NotSet || value_ > value);
    }

    // b when a is not set; a when b is not set or below a; else b (equal gives b).
    static const VSpeed& Max(const VSpeed& a, const VSpeed& b);

    // The number, or "-" when not set.
    std::wstring ToString() const;

private:
    int32_t value_ = NotSet;
};

// A speed written to a stream: its signed number,
// -1 when not set.
std::ostream& operator<<(std::ostream& stream, const VSpeed& speed);
std::wostream& operator<<(std::wostream& stream, const VSpeed& speed);

// The one shared speed that is not set, given out by reference for absent categories.
const VSpeed& GetNotSetSpeed();

// ---------------------------------------------------------------------------
// Speed sets

// The packed form of a speed set, as data blocks store it (36 bytes):
// word 0 the category mask, word 1 zero, from word 2 one speed per category
// of the mask in ascending category order, the rest zero.
using VPackedSpeeds = std::array<int16_t, 18>;

// The permitted speeds of a place, one per train category.
//
// Copies share their entries until one of them changes (it then takes its
// own), so a set is copied without an allocation: every frame of a ride gets
// the speed sets of its place. The count of the shared entries is atomic, so
// copies of one set may be read, changed and let go on different threads;
// one set itself is, as any value, used by one thread at a time.
class VSpeeds {
public:
    using Map = std::map<VTrainCategory, VSpeed>;

    VSpeeds() = default;
    VSpeeds(const VSpeeds& other) noexcept
        : entries_(Share(other.entries_)), held_(other.held_), present_(other.present_), maxCategory_(other.maxCategory_)
    {
    }
    VSpeeds& operator=(const VSpeeds& other) noexcept
    {
        Entries* shared = Share(other.entries_);
        Release(entries_);
        entries_ = shared;
        held_ = other.held_;
        present_ = other.present_;
        maxCategory_ = other.maxCategory_;
        return *this;
    }
    // A set moved from is left empty, its held copies too.
    VSpeeds(VSpeeds&& other) noexcept
        : entries_(other.entries_), held_(other.held_), present_(other.present_), maxCategory_(other.maxCategory_)
    {
        other.entries_ = nullptr;
        other.Clear();
    }
    VSpeeds& operator=(VSpeeds&& other) noexcept
    {
        if (this != &other) {
            Release(entries_);
            entries_ = other.entries_;
            held_ = other.held_;
            present_ = other.present_;
            maxCategory_ = other.maxCategory_;
            other.entries_ = nullptr;
            other.Clear();
        }
        return *this;
    }
    ~VSpeeds() { Release(entries_); }
    // Every category with speed v, also when v is not set.
    explicit VSpeeds(VSpeed v);
    // Categories 0 and 1; an argument that is not set leaves its category out.
    VSpeeds(VSpeed pass, VSpeed freight);
    // ... and category 2.
    VSpeeds(VSpeed pass, VSpeed freight, VSpeed empty);
    // ... and, from the passenger speed, 11 = min(pass, 120) and
    // 12 = min(pass, 140); every high-speed category = highSpeed when set.
    VSpeeds(VSpeed pass, VSpeed freight, VSpeed empty, VSpeed highSpeed);

    Map::const_iterator begin() const { return GetEntries().begin(); }
    Map::const_iterator end() const { return GetEntries().end(); }
    bool empty() const { return !entries_ || entries_->map.empty(); }
    std::size_t size() const { return entries_ ? entries_->map.size() : 0; }

    // The speed of k, or the shared "not set" speed when k is absent.
    const VSpeed& GetSpeed(VTrainCategory k) const
    {
        return k < kHeld && (present_ >> k & 1u) != 0 ? held_[k] : FindSpeed(k);
    }
    // k is present with a set speed.
    bool HasSpeed(VTrainCategory k) const;
    bool HasPassOrFreight() const;
    // Some category of the shared category list has a set speed.
    bool HasAnySpeed() const;
    // Some category of 4 ... 13 has a set speed.
    bool HasExtendedCategories() const;
    // Category 11 or 12 has a set speed.
    bool HasFastFreight() const;

    // The largest entry; an entry that is not set counts as larger than any
    // speed; the first in category order wins among equals.
    const VSpeed& GetMaxSpeed() const
    {
        return maxCategory_ < kHeld ? held_[maxCategory_] : FindSpeed(maxCategory_);
    }
    // GetMaxSpeed with the flag set, else GetPassFreightMaxSpeed.
    const VSpeed& GetTopSpeed(bool allCategories) const;
    const VSpeed& GetPassFreightMaxSpeed() const;
    // The smallest set speed; "not set" only when no entry is set.
    const VSpeed& GetMinSpeed() const;

    // For some category this set's speed is less (VSpeed::operator<) than other's.
    bool IsAnyLess(const VSpeeds& other) const;
    // Some category is present in one set only, or present in both with
    // different raw values.
    bool operator!=(const VSpeeds& other) const;
    bool operator==(const VSpeeds& other) const { return !(*this != other); }

    // Stores a set v; a v that is not set removes k when k holds a set speed.
    void SetSpeed(VTrainCategory k, VSpeed v);
    // Lowers every set speed above the limit (v, or 0 when v is not set or
    // below 1). false, and no change, when the maximum is not set or v is set
    // and not below the maximum.
    bool LimitTo(VSpeed v);
    // Lowers every set speed above (maximum - v, at least 0); nothing when the
    // maximum is not set.
    void CapBelowMax(int32_t v);
    // Gives k the speed v when v is set and below k's speed. false when k has
    // no set speed or v is set and not below it.
    bool LowerSpeed(VTrainCategory k, VSpeed v);
    // k's set speed minus v (at least 0); for the freight category the empty
    // train then gets no more than the freight speed.
    void ReduceSpeed(VTrainCategory k, int32_t v);

    // Writes the packed words into a zeroed array; returns 2 + the number of speeds.
    int Pack(VPackedSpeeds& words) const;
    // Fills the set from packed words (a negative speed leaves its category
    // out but still takes its word); returns the number of words consumed.
    int SetFromPacked(const VPackedSpeeds& words);

    // "200/90/80/Сапсан(250)"
    std::wstring ToString() const;
    // "сапс250/200/90"
    std::wstring ToShortString() const;
    // "/гр120(120)/гр140(140)140/90", "140/90/cр.70"
    std::wstring ToCompactString() const;

private:
    static constexpr std::size_t kHeld = 14;

    // The entries of one or more copies: changed in place only while one
    // copy holds them.
    struct Entries {
        Map map;
        std::atomic<std::uint32_t> holders{1};
    };
    static Entries* Share(Entries* entries) noexcept
    {
        if (entries)
            entries->holders.fetch_add(1, std::memory_order_relaxed);
        return entries;
    }
    // Lets go of one holder's share; the last one deletes the entries (the
    // acquire half makes every other holder's reads come before it).
    static void Release(Entries* entries) noexcept
    {
        if (entries && entries->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete entries;
    }
    // The entries to read; an empty map shared by all sets when there are none.
    const Map& GetEntries() const { return entries_ ? entries_->map : GetNoEntries(); }
    static const Map& GetNoEntries();
    // The entries to change: this set's own, taken from the shared ones first
    // when other copies hold them too.
    Map& ChangeEntries();
    // GetSpeed of a category not held below.
    const VSpeed& FindSpeed(VTrainCategory k) const;
    // Takes the held copies from the map again; after every change of it.
    void Refresh();
    void Clear() noexcept
    {
        Release(entries_);
        entries_ = nullptr;
        present_ = 0;
        maxCategory_ = kHeld;
    }

    // nullptr when the set has no entries.
    Entries* entries_ = nullptr;
    // The per-frame readers ask for one category or the largest speed many
    // times per set, so the speeds of categories 0 ... 13 are also held
    // in place (present_ has the bit of each one in the map) with the
    // category of the largest entry (kHeld when there is none, which the
    // map then answers as not set): a read walks no tree and follows no
    // pointer.
    std::array<VSpeed, kHeld> held_{};
    uint16_t present_ = 0;
    VTrainCategory maxCategory_ = kHeld;
};

// Per category: b's speed when it is less than a's (VSpeed::operator<), else a's.
VSpeeds MinSpeeds(const VSpeeds& a, const VSpeeds& b);
VSpeeds MinSpeeds(const VSpeeds& x, const VSpeeds& y, const VSpeeds& z);
// Per category: b's speed when both are set and b's is below a's; else absent.
VSpeeds GetLoweredSpeeds(const VSpeeds& a, const VSpeeds& b);

// ---------------------------------------------------------------------------
// Directions, sides, ride kinds

// Kilometre direction: 1 increasing, -1 decreasing.
std::wstring GetKmDirectionName(int direction);
// Direction of movement: 1 forward, -1 backward.
std::wstring GetMoveDirectionName(int direction);
// Side: 1 right, -1 left.
std::wstring GetSideName(int side);
std::wstring GetSideShortName(int side);
// Ride kind 0 ... 4.
std::wstring GetRideKindName(int kind);
std::wstring GetRideKindShortName(int kind);

inline bool AreOppositeDirections(int a, int b)
{
    return (a == 1 && b == -1) || (a == -1 && b == 1);
}
inline int ReverseDirection(int d)
{
    return -d;
}
// -side when the two directions are opposite, else side.
inline int OrientSide(int side, int d1, int d2)
{
    return AreOppositeDirections(d1, d2) ? -side : side;
}
// -side when exactly one of direction and run is -1, else side.
inline int SideByDirection(int side, int direction, int run)
{
    return ((direction == -1) != (run == -1)) ? -side : side;
}

// ---------------------------------------------------------------------------
// Coordinate ranges

struct VCoordRange {
    double begin = 0.0;
    double end = 0.0;

    VCoordRange() = default;
    VCoordRange(double b, double e) : begin(b), end(e) {}
};

// begin <= x < end
inline bool IsInRange(const VCoordRange& range, double x)
{
    return range.begin <= x && x < range.end;
}
// (larger begin, smaller end); a's end on a tie.
inline VCoordRange IntersectRanges(const VCoordRange& a, const VCoordRange& b)
{
    return VCoordRange(b.begin > a.begin ? b.begin : a.begin, b.end < a.end ? b.end : a.end);
}
inline bool IsRangeNonEmpty(const VCoordRange& range)
{
    return range.end > range.begin;
}
inline bool IsRangeZero(const VCoordRange& range)
{
    return range.begin == 0.0 && range.end == 0.0;
}
inline double GetRangeLength(const VCoordRange& range)
{
    return range.end - range.begin;
}

// Writes FormatWayCoord(coord).
std::wostream& WriteWayCoord(std::wostream& stream, const VWayCoord& coord);

// ---------------------------------------------------------------------------
// Mark-list record

// The 64-byte record of the mark-list blocks of the data file.
struct VMarkFileRecord {
    int32_t number = -1;
    int32_t kind = 0;
    float value = 0.0f;
    uint8_t reserved[52] = {};
};
static_assert(sizeof(VMarkFileRecord) == 64, "mark record is 64 bytes on file");
