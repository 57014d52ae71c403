#pragma once

#include <cstdint>

class VAprinfo;

namespace testing_support {

// The memory the record lists of the data set hold (their capacities, the
// labels, radii and pickets inside the records included), for tests that
// show a reader allocates no more than its input can justify.
uint64_t GetHeldListBytes(const VAprinfo& aprinfo);

}  // namespace testing_support
