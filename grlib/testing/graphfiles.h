#pragma once

// Graph descriptions and their files for the tests of the trees and the
// setup dialog.

#include <string>

#include "grlib/graphdescription.h"

namespace testing_support {

// A description of that name, group and filter with `areas` areas stacked
// evenly down the page (named "Область 1", ...), each with `graphs` graphs
// ("График 1", ...).
VGraphDescription MakeGraphDescription(const std::wstring& name, const std::wstring& group,
                                       const std::wstring& filter, int areas = 1, int graphs = 1);

// Writes the description to the path, making the folders on the way; a
// failed write fails the test.
void WriteGraphFile(const std::string& path, const VGraphDescription& description);

}  // namespace testing_support
