#include <gtest/gtest.h>

#include "calclib/oversteps/testing/fakes.h"

namespace fakes_environment {

namespace {

// The penalty tables and the condition makers are installed once for the
// process, as the program does at its first geometry detector.
class OverstepFakes : public ::testing::Environment {
public:
    void SetUp() override { testing_support::InstallOverstepFakes(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new OverstepFakes);

}  // namespace

}  // namespace fakes_environment
