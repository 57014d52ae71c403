// Common main of every test executable: the process gets the program's
// locale and a temporary HOME, so no test can touch the real profile.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/locale.h"

namespace testing_support {
void SetTestHome(const std::string& h);
}

int main(int argc, char** argv)
{
    platform::SetupProcessLocale();
    const char* t = std::getenv("TMPDIR");
    std::string tmpl = std::string((t && *t) ? t : "/tmp") + "/mvhome-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        return 2;
    setenv("HOME", tmpl.c_str(), 1);
    unsetenv("USERPROFILE");
    testing_support::SetTestHome(tmpl);

    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();

    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return rc;
}
