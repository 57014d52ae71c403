// The power-cut simulation of the tests: the images it makes of a file are
// those a disk that reorders unsynced pages could leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "baselib/testing/tempdir.h"
#include "vztlib/mappedfile.h"
#include "vztlib/testing/powercut.h"

namespace powercut_test {

using testing_support::TempDir;
using testing_support::VPowerCutSimulator;

// The simulator itself: a page that was not synced may land or not, whole,
// and a file synced once is on the disk as it was then.
TEST(PowerCut, SimulatorGivesEveryPageStateSinceTheLastSync)
{
    TempDir dir;
    const std::string path = dir.file("f.vzt");
    VPowerCutSimulator sim(path);
    {
        VMappedFile f;
        ASSERT_TRUE(f.Open(dir.wfile(L"f.vzt"), VMappedFile::Create));
        ASSERT_TRUE(f.Append("aaaa", 4, "", 0));
        ASSERT_TRUE(f.Sync());
        ASSERT_TRUE(f.SyncFolder());
        ASSERT_TRUE(f.Append("bbbb", 4, "cccc", 4));  // two pages of four bytes
        ASSERT_TRUE(f.Write(0, "A", 1));
        ASSERT_TRUE(f.SyncData());
    }
    sim.Stop();
    ASSERT_EQ(sim.CutCount(), 4u);  // before each of the three syncs, and at the end
    std::mt19937 rng(1);
    auto images = [&](size_t cut) {
        std::vector<std::string> all;
        sim.ForEachImage(cut, 4, 1000, 0, rng, [&](const std::optional<std::string>& image) {
            all.push_back(image ? *image : "<none>");
        });
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    };
    // Before the first sync the name is not on the disk yet, and the file's
    // one page is empty or written.
    EXPECT_EQ(images(0), (std::vector<std::string>{"", std::string(4, '\0'), "<none>", "aaaa"}));
    EXPECT_EQ(images(1), (std::vector<std::string>{"<none>", "aaaa"}));
    // Page 0 as synced or rewritten; pages 1 and 2 each landed or not; the
    // length that of either state.
    const std::vector<std::string> third = images(2);
    EXPECT_EQ(third.size(), 2u + 2u * 2 * 2);  // four bytes long (2), or twelve (2 x 2 x 2)
    for (const std::string& s : {std::string("Aaaa"), std::string("aaaa") + std::string(4, '\0') + "cccc",
                                 std::string("Aaaabbbb") + std::string(4, '\0')})
        EXPECT_NE(std::find(third.begin(), third.end(), s), third.end()) << s;
    EXPECT_EQ(images(3), (std::vector<std::string>{"Aaaabbbbcccc"}));
    EXPECT_TRUE(sim.SyncedBefore(0, 3));
    EXPECT_FALSE(sim.SyncedBefore(sim.CutEvent(2), 2));
}

}  // namespace powercut_test
