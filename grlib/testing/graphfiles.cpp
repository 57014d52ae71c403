/*
 * Test helpers that build graph descriptions in memory and write them to disk for the tree and
 * setup-dialog tests.
 */
#include "grlib/testing/graphfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/encoding.h"

namespace testing_support {

VGraphDescription MakeGraphDescription(const std::wstring& name, const std::wstring& group,
                                       const std::wstring& filter, int areas, int graphs)
{
    VGraphDescription description;
    description.name = name;
    description.group = group;
    description.filter = filter;
    for (int a = 0; a < areas; ++a) {
        VGraphAreaDescription area(L"Область " + std::to_wstring(a + 1));
        area.axes.name = area.name;
        // Integer division: 4 areas each get 25, at positions 0, 25, 50 and 75.
        area.relSize = 100 / areas;
        area.relPos = a * area.relSize;
        for (int g = 0; g < graphs; ++g)
            area.axes.graphs.emplace_back(L"График " + std::to_wstring(g + 1));
        description.areas.push_back(std::move(area));
    }
    return description;
}

void WriteGraphFile(const std::string& path, const VGraphDescription& description)
{
    // The folders are made first, so a path under a fresh temporary folder can be written.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::wstring error;
    // EXPECT rather than ASSERT: a failed write is reported with the writer's message converted to
    // UTF-8, and the test goes on.
    EXPECT_TRUE(WriteGraphDescription(description, Utf8ToWString(path), &error)) << WStringToUtf8(error);
}

}  // namespace testing_support
