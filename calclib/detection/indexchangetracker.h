#pragma once

#include <cstdint>

// Remembers the last two indexes (of a kilometre, a division) it was given
// and tells when the newest differs from the one before: true at the first
// index of a new stretch, never at the first index of all.
class VIndexChangeTracker {
public:
    bool Push(int64_t index)
    {
        previous_ = last_;
        last_ = index;
        if (count_ < 2)
            ++count_;
        return count_ == 2 && previous_ != last_;
    }
    // How many indexes are held: 0, 1 or 2.
    int GetCount() const { return count_; }

private:
    int64_t previous_ = 0;
    int64_t last_ = 0;
    int count_ = 0;
};
