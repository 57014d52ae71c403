#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "baselib/exception.h"
#include "baselib/interval.h"

class VDataTree;
class VDataBlock;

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

    // Keyed form: prefix + ".recCount", prefix + ".isDefault", then each
    // record's keys under prefix.i in list order. Loading empties the list
    // first; a missing record reads as a default one, a damaged count is cut
    // to the tree's size. Both return true. Defined in aprinfo_tree.cpp for
    // the record classes of the a-priori lists.
    bool SaveKeys(VDataTree& tree, const std::wstring& prefix) const;
    bool LoadKeys(const VDataTree& tree, const std::wstring& prefix);
    // Older binary form: empties the list, then reads count records in the
    // class's binary form, each appended as it is read. False, logged, when a
    // record does not read or the bytes read differ from size; the records
    // read before stay. Defined in oldformat.h, whose readers alone call it.
    bool LoadSubBlock(uint32_t typeCode, uint32_t count, uint32_t size, const VDataBlock& block, uint64_t& position);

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

    // ------------------------------------------------ normalisation after a load
    // Lists are sorted by base, then end; the sort is stable so that records
    // equal in both keep the order in which they were loaded.

    void SortByCoord()
    {
        std::stable_sort(records.begin(), records.end(),
                         [](const T& a, const T& b) { return a.base < b.base || (a.base == b.base && a.end < b.end); });
    }

    // Lays the records end to end over [begin, end]: each record starts where
    // the one before it ends; only the boundaries change.
    void MakeContinuous(double begin, double end)
    {
        if (records.empty())
            return;
        SortByCoord();
        records.front().base = begin;
        for (size_t i = 1; i < records.size(); ++i)
            records[i].base = records[i - 1].end;
        records.back().end = end;
    }

    // Closes gaps and overlaps below 2 m by moving the later record's begin
    // (or the first begin / last end to the section's ends); a larger gap gets
    // a copy of the default record.
    void FillGaps(double begin, double end, const T& defaultRecord)
    {
        constexpr double threshold = 2.0;
        if (records.empty())
            return;
        SortByCoord();
        std::vector<T> fillers;
        auto filler = [&](double b, double e) {
            T copy = defaultRecord;
            copy.base = b;
            copy.end = e;
            fillers.push_back(std::move(copy));
        };
        const size_t n = records.size();
        if (records[0].base - begin < threshold)
            records[0].base = begin;
        else
            filler(begin, records[0].base);
        for (size_t i = 0; i + 1 < n; ++i) {
            if (records[i + 1].base - records[i].end < threshold)
                records[i + 1].base = records[i].end;
            else
                filler(records[i].end, records[i + 1].base);
        }
        if (end - records[n - 1].end < threshold)
            records[n - 1].end = end;
        else
            filler(records[n - 1].end, end);
        for (const T& f : fillers)
            Add(f);
        SortByCoord();
    }

    // Speed lists: a gap of up to 100 m is closed by extending the record
    // before it (the first record back to begin, the last on to end); a longer
    // gap gets a record with an empty speed set. Overlaps and records reaching
    // beyond the section stay. The list is sorted first, so that the order of
    // the loaded records does not matter. false, with the message
    // " список пуст", for an empty list.
    bool NormalizeSpeeds(double begin, double end, std::wstring& message)
    {
        constexpr double threshold = 100.0;
        message.clear();
        if (records.empty()) {
            message = L" список пуст";
            return false;
        }
        SortByCoord();
        std::vector<T> gaps;
        auto gap = [&](double b, double e) {
            T record;
            record.base = b;
            record.end = e;
            gaps.push_back(std::move(record));
        };
        if (records.front().base > begin) {
            if (records.front().base - begin > threshold)
                gap(begin, records.front().base);
            else
                records.front().base = begin;
        }
        for (size_t i = 1; i < records.size(); ++i) {
            if (records[i].base > records[i - 1].end) {
                if (records[i].base - records[i - 1].end > threshold)
                    gap(records[i - 1].end, records[i].base);
                else
                    records[i - 1].end = records[i].base;
            }
        }
        if (end > records.back().end) {
            if (end - records.back().end > threshold)
                gap(records.back().end, end);
            else
                records.back().end = end;
        }
        if (!gaps.empty()) {
            for (const T& g : gaps)
                Add(g);
            SortByCoord();
        }
        return true;
    }
};
