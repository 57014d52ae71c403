#pragma once

// Compound threshold tests built from simpler ones. A combinator holds
// complete copies of its members inline (no pointer, no allocation per
// test), asks them in the order of its template arguments with the same
// value and extent, and stops at the first answer that decides: all-of at
// the first false, any-of at the first true. A member's exception passes
// through unchanged.

#include <tuple>
#include <type_traits>
#include <utility>

#include "calclib/geometry/overstepcondition.h"

template <class... T>
class VAllOfCondition : public VOverstepCondition {
    static_assert(sizeof...(T) > 0);
    static_assert((std::is_base_of_v<VOverstepCondition, T> && ...));

public:
    explicit VAllOfCondition(T... members) : members_(std::move(members)...) {}

    bool Check(double value, double extent) const override
    {
        return std::apply([&](const T&... m) { return (m.Check(value, extent) && ...); }, members_);
    }

    const std::tuple<T...>& GetMembers() const { return members_; }

private:
    std::tuple<T...> members_;
};

template <class... T>
class VAnyOfCondition : public VOverstepCondition {
    static_assert(sizeof...(T) > 0);
    static_assert((std::is_base_of_v<VOverstepCondition, T> && ...));

public:
    explicit VAnyOfCondition(T... members) : members_(std::move(members)...) {}

    bool Check(double value, double extent) const override
    {
        return std::apply([&](const T&... m) { return (m.Check(value, extent) || ...); }, members_);
    }

    const std::tuple<T...>& GetMembers() const { return members_; }

private:
    std::tuple<T...> members_;
};

// Builds its member from the member's own constructor arguments.
template <class T>
class VNotCondition : public VOverstepCondition {
    static_assert(std::is_base_of_v<VOverstepCondition, T>);

public:
    // Not a copy: a VNotCondition argument goes to the copy constructor.
    template <class... Args>
        requires std::is_constructible_v<T, Args&&...> &&
                 (sizeof...(Args) != 1 || !(std::is_same_v<std::remove_cvref_t<Args>, VNotCondition> || ...))
    explicit VNotCondition(Args&&... args) : member_(std::forward<Args>(args)...)
    {
    }

    bool Check(double value, double extent) const override { return !member_.Check(value, extent); }

    const T& GetMember() const { return member_; }

private:
    T member_;
};
