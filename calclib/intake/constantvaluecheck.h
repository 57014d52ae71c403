#pragma once

// The value slot of the frame records. Besides the current value it keeps the
// value before the last update and how many updates in a row brought an
// unchanged value: a failed sensor often goes on sending one number, and a
// run longer than a limit marks the parameter corrupt, with one warning in
// the program log per run.
//
// The limit is the setting CONST_PARAM_ERROR of ".mvdebug" unless the caller
// passes one; a negative limit switches the check off. A slot whose code is
// 0 counts repetitions but is never marked by the check.

#include <cstdint>

// The process-wide limit (CONST_PARAM_ERROR), read at its first use.
int GetConstantValueLimit();

// Writes the warning that the parameter of the code has been marked corrupt
// for holding one value.
void WarnConstantValue(std::int32_t code);

template <class T>
class VConstantValueCheck {
public:
    T value{};
    T previous{};
    std::uint64_t repeats = 0;
    std::int32_t code = 0;   // parameter code; 0: no constant-value check
    bool corruptIn = true;   // the verdict given to the last update
    bool corrupt = true;     // corruptIn, or set by the constant-value check

    VConstantValueCheck() = default;
    explicit VConstantValueCheck(std::int32_t code_, T initial = T{}) : value(initial), previous(initial), code(code_) {}

    // Copying takes the code too; assignment keeps the target's code, so a
    // slot keeps its identity when a record is filled from another.
    VConstantValueCheck(const VConstantValueCheck&) = default;
    VConstantValueCheck& operator=(const VConstantValueCheck& other)
    {
        value = other.value;
        previous = other.previous;
        repeats = other.repeats;
        corruptIn = other.corruptIn;
        corrupt = other.corrupt;
        return *this;
    }

    // Stores a new value with its corrupt verdict and runs the check with the
    // process-wide limit (read only for a slot with a code).
    void Update(T newValue, bool verdict)
    {
        Store(newValue, verdict);
        if (code != 0)
            Check(GetConstantValueLimit());
    }
    // The same with the given limit.
    void Update(T newValue, bool verdict, int limit)
    {
        Store(newValue, verdict);
        if (code != 0)
            Check(limit);
    }

    // Exchanges every field but the code with the other slot.
    void SwapValues(VConstantValueCheck& other)
    {
        VConstantValueCheck keep = *this;
        *this = other;
        other = keep;
    }

private:
    void Store(T newValue, bool verdict)
    {
        previous = value;
        value = newValue;
        corruptIn = corrupt = verdict;
        // Exact comparison on purpose: a NaN never equals anything and so
        // always starts a new run.
        if (previous == value)
            ++repeats;
        else
            repeats = 0;
    }

    void Check(int limit)
    {
        if (limit < 0)
            return;
        const std::uint64_t bound = static_cast<std::uint64_t>(limit);
        if (repeats > bound) {
            corrupt = true;
            if (repeats == bound + 1)
                WarnConstantValue(code);
        }
    }
};

extern template class VConstantValueCheck<float>;
extern template class VConstantValueCheck<double>;
extern template class VConstantValueCheck<std::int32_t>;
