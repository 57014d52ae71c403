#pragma once

// How a field of a record's field list takes part in the stored forms (the
// visitors are in recordio.h). Light on purpose: the record headers include it.

#include <type_traits>

namespace record_io {

// By default a field is in both forms, in walk order, and a failed binary
// item fails the record.
struct Form {
    bool packed = true;
    bool keyed = true;
    // The binary item's result does not decide the record's result.
    bool lenientWrite = false;
    bool lenientRead = false;
    // Place in the binary form of a record whose binary order differs from
    // its keyed order (the record declares kPackedSlots); -1: walk order.
    int packedAt = -1;
    // What a missing key reads as, for a text.
    const wchar_t* keyedDefault = L"";
};

inline constexpr Form KeyedOnly{.packed = false};
inline constexpr Form Lenient{.lenientWrite = true, .lenientRead = true};
constexpr Form PackedAt(int slot, bool lenientWrite = false)
{
    return Form{.lenientWrite = lenientWrite, .packedAt = slot};
}

// A binary field that records of an older type code do not hold: read from
// such a record it takes the fallback. Written, sized and keyed as usual.
template <class T>
struct OlderAbsent {
    T& value;
    bool absent;
    std::remove_const_t<T> fallback;
};

template <class T, class U>
OlderAbsent<T> AbsentWhen(T& value, bool absent, U fallback)
{
    return OlderAbsent<T>{value, absent, static_cast<std::remove_const_t<T>>(fallback)};
}

}  // namespace record_io
