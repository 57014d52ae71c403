#pragma once

#include <cstddef>
#include <vector>

#include "baselib/exception.h"
#include "baselib/interval.h"

// The typed list of one kind of a-priori record, held by value in list order,
// with the flag telling that its contents are defaults rather than loaded data.
template <class T>
class VAprinfoParameter {
public:
    std::vector<T> records;
    bool isDefault = false;

    void Add(const T& record)
    {
        records.push_back(record);
        isDefault = false;
    }

    template <class R>
    void AddRange(const std::vector<R>& items)
    {
        for (const auto& item : items)
            Add(item);
    }

    size_t Size() const { return records.size(); }

    const T& At(size_t index) const
    {
        if (index >= records.size())
            V_THROW(L"Выход за пределы массива", L"");
        return records[index];
    }

    T& At(size_t index)
    {
        if (index >= records.size())
            V_THROW(L"Выход за пределы массива", L"");
        return records[index];
    }

    const T& Last() const
    {
        if (records.empty())
            V_THROW(L"Список пуст", L"");
        return records.back();
    }

    T& Last()
    {
        if (records.empty())
            V_THROW(L"Список пуст", L"");
        return records.back();
    }

    // Index of the record with base <= x < end, or size_t(-1). At a boundary
    // shared by two records the later one holds the coordinate.
    size_t FindIndex(double x) const
    {
        size_t lo = 0, hi = records.size();
        while (lo < hi) {
            size_t mid = lo + (hi - lo) / 2;
            if (records[mid].end < x)
                lo = mid + 1;
            else
                hi = mid;
        }
        for (size_t i = lo; i < records.size(); ++i)
            if (records[i].base <= x && x < records[i].end)
                return i;
        return static_cast<size_t>(-1);
    }

    // Interval records lying against [begin, end] (touching at one point does
    // not count) for which the predicate holds; with clip the copies are cut
    // to the range.
    template <class Predicate>
    std::vector<T> Select(double begin, double end, Predicate predicate, bool clip) const
    {
        std::vector<T> result;
        for (size_t i = 0; i < records.size(); ++i) {
            const T& r = records[i];
            if (r.base < end && r.end > begin && predicate(r)) {
                T copy = At(i);
                if (clip) {
                    if (copy.end > end)
                        copy.end = end;
                    if (copy.base < begin)
                        copy.base = begin;
                }
                result.push_back(std::move(copy));
            }
        }
        return result;
    }

    // Labels with begin <= coord <= end.
    std::vector<T> Select(double begin, double end) const
    {
        std::vector<T> result;
        for (const T& r : records)
            if (begin <= r.coord && r.coord <= end)
                result.push_back(r);
        return result;
    }
};
