#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

// A constant set of small codes, built at compile time: no static
// initialisation order to worry about, no locks, iteration in ascending order.
// Its interface is the read-only part of std::set (contains, count, find,
// begin/end, size).
template <typename T, std::size_t N>
class VConstSet {
public:
    using value_type = T;
    using const_iterator = typename std::array<T, N>::const_iterator;

    constexpr explicit VConstSet(std::array<T, N> items) : items_(items)
    {
        std::sort(items_.begin(), items_.end());
        for (std::size_t i = 1; i < N; ++i)
            if (!(items_[i - 1] < items_[i]))
                throw "VConstSet: duplicate member";  // fails the constant evaluation
    }

    constexpr const_iterator begin() const { return items_.begin(); }
    constexpr const_iterator end() const { return items_.end(); }
    constexpr std::size_t size() const { return N; }
    constexpr bool empty() const { return N == 0; }

    constexpr const_iterator find(T value) const
    {
        auto it = std::lower_bound(items_.begin(), items_.end(), value);
        return (it != items_.end() && *it == value) ? it : items_.end();
    }
    constexpr bool contains(T value) const { return find(value) != end(); }
    constexpr std::size_t count(T value) const { return contains(value) ? 1 : 0; }

private:
    std::array<T, N> items_;
};

// The set of the given members; its size is the number of arguments.
template <typename T, typename... Args>
constexpr VConstSet<T, sizeof...(Args)> MakeConstSet(Args... members)
{
    return VConstSet<T, sizeof...(Args)>(std::array<T, sizeof...(Args)>{static_cast<T>(members)...});
}

// The members of two disjoint sets and the extra members given.
template <typename T, std::size_t N, std::size_t M, typename... Args>
constexpr VConstSet<T, N + M + sizeof...(Args)> UniteConstSets(const VConstSet<T, N>& a, const VConstSet<T, M>& b,
                                                               Args... extra)
{
    std::array<T, N + M + sizeof...(Args)> items{};
    std::size_t i = 0;
    for (T v : a)
        items[i++] = v;
    for (T v : b)
        items[i++] = v;
    ((items[i++] = static_cast<T>(extra)), ...);
    return VConstSet<T, N + M + sizeof...(Args)>(items);
}
