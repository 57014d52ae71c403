/*
 * Test helper that sets an option and, when the read-back value differs, adds a free option of
 * kind 1 with the same name and default holding that value.
 */
#include "calclib/options/testing/optionvalues.h"

#include "calclib/options/optionset.h"

namespace testing_support {

void SetOptionValue(VOptionSet& set, const std::wstring& name, const std::wstring& value)
{
    VOption& option = set.GetOption(name);
    option.SetValue(value);
    if (option.GetValue() != value) {
        VOption free(1, name, option.GetDefault(), L"", L"");
        free.SetValue(value);
        set.AddOption(free);
    }
}

}  // namespace testing_support
