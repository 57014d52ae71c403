#pragma once

#include <string>

class VOptionSet;

namespace testing_support {

// Sets the option of the set to the value. A value the option does not offer
// (the "any other value" of a choice) replaces the option by one without a
// list of values, so that the set really holds it.
void SetOptionValue(VOptionSet& set, const std::wstring& name, const std::wstring& value);

}  // namespace testing_support
