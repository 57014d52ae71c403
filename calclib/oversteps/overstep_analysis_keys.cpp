// The keyed form of a stored deviation: its values in a data tree under
// "<index>.<key>". The keys are listed once, each with how it is written
// and read, and SaveKeys and LoadKeys walk that one list.
#include <array>

#include "baselib/datatree.h"
#include "calclib/options/detectoptions.h"
#include "calclib/oversteps/overstep_analysis.h"

// Holds the one table of keys. Its rows reach fields of VOverstepAnalysis such as data_, group_,
// amount_, hash_ and edited_ directly, which the rows need for values that have no setter.
struct VOverstepAnalysisAccess {
    using A = VOverstepAnalysis;
    using Save = void (*)(const A&, VDataValueSink&, const std::wstring&);
    using Load = void (*)(A&, const VDataTree&, const std::wstring&);
    // One row of the table: the name appended to the stem, and the pair of functions that write
    // and read that one value. The lambdas in Keys capture nothing, so they convert to these plain
    // function pointers.
    struct Key {
        const wchar_t* name;
        Save save;
        Load load;
    };
    // Must equal the number of rows in Keys. More rows fail to compile; fewer would leave trailing
    // rows with a null name and null functions, which SaveKeys and LoadKeys would still call.
    // GetKeyCount reports this number.
    static constexpr size_t Count = 47;

    // In stored order. Rows whose reading depends on others come after
    // them: the reason after the excluded flag, the hash (computed afresh
    // when it is missing) after every value of the one-line text.
    static const std::array<Key, Count>& Keys()
    {
        using T = VDataTree;
        using W = VDataValueSink;
        using S = std::wstring;
        // Built on the first call and shared by every later call; C++ runs the initialisation of a
        // function-local static once, even under concurrent callers. The number and flag rows pass
        // 0 or false as the fallback for a key the tree lacks. Narrow fields travel in wider
        // stored types: km and the int32 counters go out as Int64 and are cast back, and the metre
        // float goes out as a double and returns to float.
        static const std::array<Key, Count> keys = {{
            {L"absCoord", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetCoord()); },
             [](A& o, const T& t, const S& k) { o.data_.coord = t.GetDouble(k, 0); }},
            {L"start", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetBegin()); },
             [](A& o, const T& t, const S& k) { o.data_.begin = t.GetDouble(k, 0); }},
            {L"end", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetEnd()); },
             [](A& o, const T& t, const S& k) { o.data_.end = t.GetDouble(k, 0); }},
            {L"km", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetWayCoord().km); },
             [](A& o, const T& t, const S& k) { o.data_.wayCoord.km = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"m", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetWayCoord().m); },
             [](A& o, const T& t, const S& k) { o.data_.wayCoord.m = static_cast<float>(t.GetDouble(k, 0)); }},
            {L"value", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetValue()); },
             [](A& o, const T& t, const S& k) { o.data_.value = t.GetDouble(k, 0); }},
            {L"length", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetLength()); },
             [](A& o, const T& t, const S& k) { o.data_.length = t.GetDouble(k, 0); }},
            {L"degree", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetDegree()); },
             [](A& o, const T& t, const S& k) { o.data_.degree = t.GetInt64(k, 0); }},
            {L"group", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetGroup()); },
             [](A& o, const T& t, const S& k) { o.group_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"type", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetFlags()); },
             [](A& o, const T& t, const S& k) { o.data_.type = static_cast<uint32_t>(t.GetInt64(k, 0)); }},
            {L"spdPrk", [](const A& o, W& t, const S& k) { t.SetSpeeds(k, o.GetPrkSpeeds()); },
             [](A& o, const T& t, const S& k) { o.data_.prkSpeeds = t.GetSpeeds(k); }},
            {L"spdRestriction", [](const A& o, W& t, const S& k) { t.SetSpeeds(k, o.GetRestrictedSpeeds()); },
             [](A& o, const T& t, const S& k) { o.data_.restrictedSpeeds = t.GetSpeeds(k); }},
            {L"spdTemp", [](const A& o, W& t, const S& k) { t.SetSpeeds(k, o.GetTempSpeeds()); },
             [](A& o, const T& t, const S& k) { o.data_.tempSpeeds = t.GetSpeeds(k); }},
            {L"amount", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetAmount()); },
             [](A& o, const T& t, const S& k) { o.amount_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"penalty", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetPenalty()); },
             [](A& o, const T& t, const S& k) { o.penalty_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"closeToUpper", [](const A& o, W& t, const S& k) { t.SetBool(k, o.IsCloseToUpper()); },
             [](A& o, const T& t, const S& k) { o.data_.closeToUpper = t.GetBool(k, false); }},
            {L"instruction",
             [](const A& o, W& t, const S& k) { t.SetInt64(k, ToStoredInstructionCode(o.instruction_)); },
             [](A& o, const T& t, const S& k) { o.instruction_ = FromStoredInstructionCode(t.GetInt64(k, 0)); }},
            {L"isExcluded", [](const A& o, W& t, const S& k) { t.SetBool(k, o.IsExcluded()); },
             [](A& o, const T& t, const S& k) {
                 // A false or missing flag leaves the object untouched, so loading never clears an
                 // exclusion the object already had. A true flag excludes with an empty reason for
                 // now; the exclReason row, read next, supplies the text.
                 if (t.GetBool(k, false))
                     o.Exclude(std::wstring());
             }},
            {L"exclReason",
             [](const A& o, W& t, const S& k) {
                 // A deviation that is not excluded gets no exclReason key at all, so the key's
                 // absence on load is normal.
                 if (o.IsExcluded())
                     t.SetString(k, o.GetExclusionReason());
             },
             [](A& o, const T& t, const S& k) {
                 // Depends on the isExcluded row having run first: Exclude is called again, this
                 // time with the stored text, only when the deviation is excluded by then.
                 if (o.IsExcluded())
                     o.Exclude(t.GetStringRef(k));
             }},
            {L"isEdited", [](const A& o, W& t, const S& k) { t.SetBool(k, o.edited_); },
             [](A& o, const T& t, const S& k) { o.edited_ = t.GetBool(k, false); }},
            {L"description", [](const A& o, W& t, const S& k) { t.SetString(k, o.GetDebugString()); },
             [](A& o, const T& t, const S& k) { o.description_ = t.GetStringRef(k); }},
            {L"comment", [](const A& o, W& t, const S& k) { t.SetString(k, o.GetCommentTextTabbed()); },
             [](A& o, const T& t, const S& k) { o.SetCommentText(t.GetStringRef(k)); }},
            {L"prefix", [](const A& o, W& t, const S& k) { t.SetString(k, o.GetPrefixText()); },
             [](A& o, const T& t, const S& k) { o.SetPrefixText(t.GetStringRef(k)); }},
            {L"dpp", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetDpp()); },
             [](A& o, const T& t, const S& k) { o.data_.dpp = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"start_dpp", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetStartDpp()); },
             [](A& o, const T& t, const S& k) { o.data_.startDpp = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"end_dpp", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetEndDpp()); },
             [](A& o, const T& t, const S& k) { o.data_.endDpp = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"norma", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetNorm()); },
             [](A& o, const T& t, const S& k) { o.data_.norm = t.GetDouble(k, 0); }},
            {L"close_to_unsafe", [](const A& o, W& t, const S& k) { t.SetBool(k, o.IsCloseToUnsafe()); },
             [](A& o, const T& t, const S& k) { o.data_.closeToUnsafe = t.GetBool(k, false); }},
            {L"on_switch", [](const A& o, W& t, const S& k) { t.SetBool(k, o.IsOnSwitch()); },
             [](A& o, const T& t, const S& k) { o.data_.onSwitch = t.GetBool(k, false); }},
            {L"bpd_level", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetPassportLevel()); },
             [](A& o, const T& t, const S& k) { o.data_.passportLevel = t.GetDouble(k, 0); }},
            {L"bpd_radius", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetPassportRadius()); },
             [](A& o, const T& t, const S& k) { o.data_.passportRadius = t.GetDouble(k, 0); }},
            {L"side", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.GetSide()); },
             [](A& o, const T& t, const S& k) { o.data_.side = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"time", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetTime()); },
             [](A& o, const T& t, const S& k) { o.data_.time = t.GetDouble(k, 0); }},
            {L"latitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetLatitude()); },
             [](A& o, const T& t, const S& k) { o.data_.latitude = t.GetDouble(k, 0); }},
            {L"longitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetLongitude()); },
             [](A& o, const T& t, const S& k) { o.data_.longitude = t.GetDouble(k, 0); }},
            {L"altitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetAltitude()); },
             [](A& o, const T& t, const S& k) { o.data_.altitude = t.GetDouble(k, 0); }},
            {L"start_latitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetStartLatitude()); },
             [](A& o, const T& t, const S& k) { o.data_.startLatitude = t.GetDouble(k, 0); }},
            {L"start_longitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetStartLongitude()); },
             [](A& o, const T& t, const S& k) { o.data_.startLongitude = t.GetDouble(k, 0); }},
            {L"start_altitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetStartAltitude()); },
             [](A& o, const T& t, const S& k) { o.data_.startAltitude = t.GetDouble(k, 0); }},
            {L"end_latitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetEndLatitude()); },
             [](A& o, const T& t, const S& k) { o.data_.endLatitude = t.GetDouble(k, 0); }},
            {L"end_longitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetEndLongitude()); },
             [](A& o, const T& t, const S& k) { o.data_.endLongitude = t.GetDouble(k, 0); }},
            {L"end_altitude", [](const A& o, W& t, const S& k) { t.SetDouble(k, o.GetEndAltitude()); },
             [](A& o, const T& t, const S& k) { o.data_.endAltitude = t.GetDouble(k, 0); }},
            {L"hash", [](const A& o, W& t, const S& k) { t.SetInt64(k, static_cast<int64_t>(o.hash_)); },
             [](A& o, const T& t, const S& k) {
                 // The unsigned hash was written as the signed Int64 with the same bits, and
                 // casting back restores them, so a hash above INT64_MAX survives the round trip.
                 const uint64_t stored = static_cast<uint64_t>(t.GetInt64(k, 0));
                 // 0 stands for no stored hash, as when the key is missing. ComputeHash then works
                 // from the values that the rows above have already loaded.
                 o.hash_ = stored != 0 ? stored : o.ComputeHash();
             }},
            {L"number_in_row", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.numberInRow_); },
             [](A& o, const T& t, const S& k) { o.numberInRow_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"correction_kind", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.correctionKind_); },
             [](A& o, const T& t, const S& k) { o.correctionKind_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"correction_reason", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.correctionReason_); },
             [](A& o, const T& t, const S& k) { o.correctionReason_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
            {L"correction_point", [](const A& o, W& t, const S& k) { t.SetInt64(k, o.correctionPoint_); },
             [](A& o, const T& t, const S& k) { o.correctionPoint_ = static_cast<int32_t>(t.GetInt64(k, 0)); }},
        }};
        return keys;
    }
};

namespace {

// "<prefix>.<index>." once per deviation; each key appends its name to it.
std::wstring KeyStem(const std::wstring& prefix, uint64_t index)
{
    // The empty third argument leaves the list key without a name part, and the trailing dot
    // separates the index from each key name appended later.
    return VDataTree::MakeListKey(prefix, index, std::wstring()) + L".";
}

}  // namespace

// The number of keys that one deviation occupies in the tree, taken from the table's Count.
size_t VOverstepAnalysis::GetKeyCount()
{
    return VOverstepAnalysisAccess::Count;
}

// Writes one key per table row, in table order, under the stem for index. LoadKeys reads the same
// names, so the two stay in step as long as both walk Keys().
void VOverstepAnalysis::SaveKeys(VDataValueSink& tree, uint64_t index, const std::wstring& prefix) const
{
    // The stem is built once and each row's name is appended in place. For a stem of length 4, the
    // resize cuts the string back to 4 after "absCoord" before "start" is added.
    std::wstring key = KeyStem(prefix, index);
    const size_t stem = key.size();
    for (const auto& k : VOverstepAnalysisAccess::Keys()) {
        key.resize(stem);
        key += k.name;
        k.save(*this, tree, key);
    }
}

// Reads the rows in table order, so a row may rely on rows above it: exclReason on isExcluded,
// hash on the values. A number or flag row whose key is absent sets its field to the fallback
// rather than keeping the old value; isExcluded and exclReason only ever add an exclusion.
void VOverstepAnalysis::LoadKeys(const VDataTree& tree, uint64_t index, const std::wstring& prefix)
{
    std::wstring key = KeyStem(prefix, index);
    const size_t stem = key.size();
    for (const auto& k : VOverstepAnalysisAccess::Keys()) {
        key.resize(stem);
        key += k.name;
        // Each row gets the object itself and writes straight into its fields or calls its setter.
        k.load(*this, tree, key);
    }
}
