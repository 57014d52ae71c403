#pragma once
// The project's source folder, for tests that read files kept beside them
// (SQL scripts, expected files). CTest passes it in MV_SOURCE_DIR, because
// __FILE__ may be relative to the build folder when ccache rewrites paths.
#include <cstdlib>
#include <filesystem>

namespace testing_support {

inline std::filesystem::path SourceRoot()
{
    if (const char* dir = std::getenv("MV_SOURCE_DIR"); dir != nullptr && *dir != '\0') {
        return dir;
    }
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

}  // namespace testing_support
