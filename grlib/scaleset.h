#pragma once

#include <cstddef>
#include <vector>

// The scales an axes may take (value units per centimetre of page), in
// ascending order, with a current entry. A selected scale that is not in the
// list is added for good.
class VScaleSet {
public:
    static constexpr double DefaultScale = 10.0;

    // The 63 standard values, the smallest (0.01) current. They are made by
    // repeated floating-point addition, as stored descriptions expect, so
    // 0.09999999999999999 and 0.1 are both entries, and 1.0, 10 and 100 are
    // not.
    VScaleSet();

    size_t GetCount() const { return values_.size(); }
    // The i-th value; DefaultScale past the end.
    double GetValue(size_t i) const { return i < values_.size() ? values_[i] : DefaultScale; }
    // DefaultScale when the set is empty.
    double GetCurrent() const { return current_ < values_.size() ? values_[current_] : DefaultScale; }
    // Inserts the value when new, then makes it current; a value that is not
    // a number changes nothing.
    void Select(double value);
    // Makes the i-th value current (FitScaleX and FitScaleY walk the list).
    void SelectIndex(size_t i) { current_ = i; }

private:
    std::vector<double> values_;
    size_t current_ = 0;
};
