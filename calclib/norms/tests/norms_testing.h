#pragma once

// Support of the norm-table tests: decoding modes naming an instruction, the
// process-wide instruction changed for a scope, and band comparisons.

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

#include "baselib/interval.h"
#include "baselib/singleton.h"
#include "calclib/options/detectoptions.h"
#include "calclib/options/testing/optionvalues.h"
#include "calclib/options/testing/scopedoptions.h"

namespace norms_testing {

inline constexpr double kTop = std::numeric_limits<double>::max();

// Decoding modes whose INSTRUCTION is the text (any text, also one the
// option does not offer).
inline VDetectOptions Options(const std::wstring& instruction)
{
    VDetectOptions options;
    testing_support::SetOptionValue(options, L"INSTRUCTION", instruction);
    return options;
}

// New process-wide decoding modes with INSTRUCTION set, marked loaded and
// published; the option sets found are back when it goes.
class PublishedInstruction {
public:
    explicit PublishedInstruction(const std::wstring& instruction)
    {
        Set(instruction);
        VSingleton<VDetectOptions>::SetInitialized();
    }
    PublishedInstruction(const PublishedInstruction&) = delete;
    PublishedInstruction& operator=(const PublishedInstruction&) = delete;

    void Set(const std::wstring& instruction)
    {
        testing_support::SetOptionValue(VSingleton<VDetectOptions>::Instance(), L"INSTRUCTION", instruction);
        VSingleton<VDetectOptions>::Publish();
    }

private:
    testing_support::ScopedOptions options_;
};

// [a, b], (a, b], (a, DBL_MAX] and the empty answer (0, 0).
inline VInterval Closed(double a, double b)
{
    return VInterval(a, b, true, true);
}
inline VInterval Half(double a, double b)
{
    return VInterval(a, b, false, true);
}
inline VInterval Above(double a)
{
    return VInterval(a, kTop, false, true);
}
inline VInterval Empty()
{
    return VInterval(0, 0, false, false);
}

inline std::string Describe(const VInterval& b)
{
    std::string text = b.beginClosed ? "[" : "(";
    text += std::to_string(b.begin) + ", " + (b.end == kTop ? std::string("DBL_MAX") : std::to_string(b.end));
    return text + (b.endClosed ? "]" : ")");
}

// All four fields equal.
inline testing::AssertionResult SameBand(const VInterval& actual, const VInterval& expected)
{
    if (actual.begin == expected.begin && actual.beginClosed == expected.beginClosed && actual.end == expected.end &&
        actual.endClosed == expected.endClosed)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << Describe(actual) << " where " << Describe(expected) << " was expected";
}

}  // namespace norms_testing
