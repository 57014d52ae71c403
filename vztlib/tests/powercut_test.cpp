// A power cut loses what was not synced, page by page in any order. Scripted
// sequences of changes to a data file are recorded, and every image a power
// cut could leave at each sync is opened and checked: the file opens, no
// block that was synced and reported done is lost, no block shows that a
// synced one replaced, every block listed reads back whole, and the file
// closed after an open for writing has the plain layout, as has every image
// of a cut after the recorded sequence's own close.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/exception.h"
#include "baselib/testing/scopedenv.h"
#include "baselib/testing/tempdir.h"
#include "blockfile_support.h"
#include "platform/fileevents.h"
#include "vztlib/datablock.h"
#include "vztlib/datafile.h"
#include "vztlib/mappedfile.h"
#include "vztlib/testing/powercut.h"

namespace powercut_test {

using namespace blockfile_support;
using platform::FileEvent;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::VPowerCutSimulator;
using testing_support::WriteBytes;

namespace {

struct Step {
    enum Kind { Write, Delete, Reopen } kind;
    uint32_t type = 0;
    uint32_t size = 0;
    bool compressed = false;
};

// One change of a type's state: version 0 is "no block".
struct Change {
    uint32_t version;
    size_t begin;    // first event of the step
    size_t end;      // the event count when the step was reported done
    size_t payload;  // the event whose write the change rests on; SIZE_MAX: none
};

struct Recording {
    std::map<uint32_t, std::vector<Change>> history;  // by type, oldest first, from "no block"
    std::map<std::pair<uint32_t, std::string>, uint32_t> versions;  // (type, bytes) -> version
    size_t created = 0;  // the event count when the new file was reported done
    size_t closed = 0;   // the event count when the last close returned
};

// The last event of [begin, end) for which the test holds; SIZE_MAX: none.
template <typename Test>
size_t LastEvent(const std::vector<platform::FileEventRecord>& events, size_t begin, size_t end, Test test)
{
    for (size_t i = end; i-- > begin;)
        if (test(events[i]))
            return i;
    return SIZE_MAX;
}

// Runs the steps on a new file under the simulator and closes it.
void Record(VPowerCutSimulator& sim, const std::wstring& path, const std::vector<Step>& steps, Recording& rec)
{
    VBaseDataFile f;
    f.Open(path, VBaseDataFile::Create);
    rec.created = sim.EventCount();
    uint32_t version = 1;
    for (const Step& s : steps) {
        const size_t begin = sim.EventCount();
        uint32_t v = 0;
        if (s.kind == Step::Reopen) {
            f.Close();
            f.Open(path, VBaseDataFile::ReadWrite);
            continue;
        }
        if (s.kind == Step::Write) {
            v = version++;
            const std::string bytes = Content(s.type, v, s.size, s.compressed);
            rec.versions[{s.type, bytes}] = v;
            ASSERT_TRUE(WriteBlock(f, s.type, bytes, s.compressed));
        } else {
            const uint64_t index = f.FindBlock(static_cast<int>(s.type), 0);
            if (index == VBaseDataFile::npos)
                continue;  // nothing changes
            f.DeleteBlock(index);
        }
        const size_t end = sim.EventCount();
        const auto events = sim.Events();
        // A new block counts once it is appended and synced: it names the
        // block it replaces. A deletion counts once its last change is.
        const size_t payload =
            s.kind == Step::Write
                ? LastEvent(events, begin, end, [](const auto& e) { return e.event == FileEvent::Append; })
                : LastEvent(events, begin, end, [](const auto& e) {
                      return e.event == FileEvent::Write || e.event == FileEvent::Resize;
                  });
        rec.history[s.type].push_back(Change{v, begin, end, payload});
    }
    f.Close();
    rec.closed = sim.EventCount();
    sim.Stop();
}

// What the file shows of each type: the version, 0 for no block, or an
// error text.
using Shown = std::map<uint32_t, std::string>;

std::string Describe(const Shown& shown)
{
    std::ostringstream s;
    for (const auto& [type, state] : shown)
        s << " " << type << ":" << state;
    return s.str();
}

Shown Show(VBaseDataFile& f, const Recording& rec)
{
    Shown shown;
    uint64_t listed = 0;
    for (const auto& [type, changes] : rec.history) {
        std::string& state = shown[type];
        if (f.FindBlock(static_cast<int>(type), 0) == VBaseDataFile::npos) {
            state = "0";
            continue;
        }
        ++listed;
        if (f.FindBlock(static_cast<int>(type), 1) != VBaseDataFile::npos)
            state = "two blocks ";
        VDataBlock b;
        if (!b.Load(f, static_cast<int>(type), true)) {
            state += "unreadable";
            continue;
        }
        const std::string bytes(reinterpret_cast<const char*>(b.GetPayload()), b.GetSize());
        auto it = rec.versions.find({type, bytes});
        state += it == rec.versions.end() ? std::string("unknown bytes") : std::to_string(it->second);
    }
    if (f.GetBlockCount() != listed)
        shown[0] = std::to_string(f.GetBlockCount() - listed) + " blocks of no type written";
    return shown;
}

// The versions a type may show at the cut: from the last change that was
// synced and reported done to the last change begun.
std::vector<std::string> Allowed(const VPowerCutSimulator& sim, size_t cut, const std::vector<Change>& changes)
{
    const size_t at = sim.CutEvent(cut);
    size_t low = 0, high = 0;  // into "no block" followed by the changes
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& c = changes[i];
        if (c.begin < at)
            high = i + 1;
        if (c.end <= at && (c.payload == SIZE_MAX || sim.SyncedBefore(c.payload, cut)))
            low = i + 1;
    }
    std::vector<std::string> allowed;
    for (size_t i = low; i <= high; ++i)
        allowed.push_back(std::to_string(i == 0 ? 0 : changes[i - 1].version));
    return allowed;
}

struct Outcome {
    size_t images = 0;
    std::vector<std::string> faults;
};

// Opens the image read only, then for writing, closes it, and checks each
// time what it shows.
void CheckImage(const VPowerCutSimulator& sim, size_t cut, const Recording& rec, const std::optional<std::string>& image,
                const TempDir& scratch, Outcome& out)
{
    ++out.images;
    const std::string where = "cut " + std::to_string(cut) + " (before event " + std::to_string(sim.CutEvent(cut)) + "): ";
    auto fault = [&](const std::string& what) {
        out.faults.push_back(where + what);
    };
    // Before the new file was reported done it may be missing or anything.
    const bool mustOpen = rec.created <= sim.CutEvent(cut);
    if (!image) {
        if (mustOpen)
            fault("the file is gone");
        return;
    }
    // The test's failures of a layout check become faults of the image.
    const auto layoutFault = [&](const std::string& bytes, const std::string& what) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
            ExpectPlainLayout(bytes);
        }
        if (failures.size() > 0)
            fault(what + failures.GetTestPartResult(0).message());
    };
    // A power cut once the file was closed finds it closed: the plain
    // layout, no synced length left in the header for the next open.
    if (rec.closed <= sim.CutEvent(cut))
        layoutFault(*image, "cut after the close, not in the plain layout: ");
    const std::string file = scratch.file("image.vzt");
    const std::wstring wfile = scratch.wfile(L"image.vzt");
    WriteBytes(file, *image);
    Shown first;
    try {
        VBaseDataFile f;
        f.Open(wfile, VBaseDataFile::ReadOnly);
        first = Show(f, rec);
    } catch (const VException&) {
        if (mustOpen)
            fault("does not open");
        return;
    }
    if (!mustOpen)
        return;
    for (const auto& [type, changes] : rec.history) {
        const auto allowed = Allowed(sim, cut, changes);
        if (std::find(allowed.begin(), allowed.end(), first[type]) == allowed.end()) {
            std::string list;
            for (const auto& a : allowed)
                list += " " + a;
            fault("type " + std::to_string(type) + " shows " + first[type] + ", allowed:" + list);
        }
    }
    if (first.count(0))
        fault(first[0]);
    try {
        VBaseDataFile f;
        f.Open(wfile, VBaseDataFile::ReadWrite);
        const Shown writable = Show(f, rec);
        if (writable != first)
            fault("open for writing shows" + Describe(writable) + ", read only" + Describe(first));
        f.Close();
    } catch (const VException&) {
        fault("does not open for writing");
        return;
    }
    layoutFault(ReadBytes(file), "closed, not in the plain layout: ");
    VBaseDataFile f;
    f.Open(wfile, VBaseDataFile::ReadOnly);
    const Shown reopened = Show(f, rec);
    if (reopened != first)
        fault("closed, shows" + Describe(reopened) + ", before" + Describe(first));
}

// Records the steps and checks the images of every cut.
Outcome Simulate(const std::vector<Step>& steps, size_t pageSize, size_t exhaustiveLimit, size_t samples, uint32_t seed)
{
    TempDir dir;
    // The images are written and rewritten thousands of times: in memory
    // where the system offers a folder for that.
    std::unique_ptr<TempDir> scratchDir;
    {
        const bool memory = std::filesystem::is_directory("/dev/shm");
        testing_support::ScopedEnv tmp("TMPDIR", memory ? "/dev/shm" : std::getenv("TMPDIR"));
        scratchDir = std::make_unique<TempDir>();
    }
    const TempDir& scratch = *scratchDir;
    Recording rec;
    VPowerCutSimulator sim(dir.file("ride.vzt"));
    Record(sim, dir.wfile(L"ride.vzt"), steps, rec);
    // The checks write files of their own: recorded, not synced, so that
    // many images are checked quickly.
    platform::FileEventRecorder quiet(false);
    Outcome out;
    std::mt19937 rng(seed);
    for (size_t cut = 0; cut < sim.CutCount(); ++cut) {
        sim.ForEachImage(cut, pageSize, exhaustiveLimit, samples, rng, [&](const std::optional<std::string>& image) {
            CheckImage(sim, cut, rec, image, scratch, out);
            quiet.Clear();
        });
    }
    return out;
}

void ExpectNoFault(const Outcome& out)
{
    EXPECT_GT(out.images, 0u);
    if (out.faults.empty())
        return;
    // One line for each kind of fault (the text after the type or the cut).
    std::set<std::string> kinds;
    std::string lines;
    for (const auto& f : out.faults) {
        const size_t colon = f.find("): ");
        std::string kind = f.substr(colon + 3, 40);
        if (kinds.insert(kind).second && kinds.size() <= 8)
            lines += "\n  " + f.substr(0, 300);
    }
    ADD_FAILURE() << out.faults.size() << " of " << out.images << " images fail, " << kinds.size() << " kinds:" << lines;
}

Step W(uint32_t type, uint32_t size, bool compressed = false)
{
    return Step{Step::Write, type, size, compressed};
}

Step D(uint32_t type)
{
    return Step{Step::Delete, type, 0, false};
}

}  // namespace

// 512-byte pages, so that small blocks span several and each unsynced page
// may land or not; every image is checked. The first block's payload puts
// the second header across a page edge (its mark in the later page).
TEST(PowerCut, ScriptedSequencesSurviveEveryCut)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        // The newest version of type 1 deleted where it is the last block,
        // then a block written where it was cut off.
        {"replace, delete the last block, replace again", {W(1, 250), W(2, 300), W(1, 400), D(1), W(2, 350), W(1, 200)}},
        // Blocks appended without a sync between them land in any order.
        {"appends in any order", {W(1, 250), W(2, 700), W(3, 90), W(4, 600, true), W(2, 100)}},
        // Nothing replaced: the close clears the synced length in place
        // rather than writing the file anew.
        {"appends only, closed in place", {W(1, 250), W(2, 700), W(3, 90)}},
        // The last block deleted while the blocks before it are not synced.
        {"delete the last block behind unsynced ones", {W(1, 250), W(2, 700), W(3, 300), D(3), W(4, 100), W(2, 90)}},
        // A middle block deleted, the last one replaced, after a reopen.
        {"delete in the middle after a reopen",
         {W(1, 300), W(2, 300), W(3, 300), Step{Step::Reopen}, D(2), W(3, 500), W(2, 60)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNoFault(Simulate(c.steps, 512, 4096, 300, 1));
    }
}

// A longer ride of writes, replacements, deletions and reopens of larger
// blocks, some compressed, with 4 KiB pages; random images at each cut.
TEST(PowerCut, LongSequenceSurvivesRandomCuts)
{
    std::mt19937 rng(41);
    std::vector<Step> steps;
    for (int k = 0; k < 30; ++k) {
        const uint32_t type = 1 + rng() % 6;
        const unsigned op = rng() % 10;
        if (op == 0)
            steps.push_back(Step{Step::Reopen});
        else if (op < 3)
            steps.push_back(D(type));
        else
            steps.push_back(W(type, 1 + rng() % 12000, rng() % 3 == 0));
    }
    ExpectNoFault(Simulate(steps, 4096, 16, 10, 43));
}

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
