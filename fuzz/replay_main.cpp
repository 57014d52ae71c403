// Replays fuzz inputs through a target's LLVMFuzzerTestOneInput without
// libFuzzer, so the corpus of every target runs as an ordinary test under the
// sanitizers of the test build. Every target is compiled in; the first
// argument names the one to run, the others are files or folders (searched
// recursively); a missing folder is an error, so a lost corpus cannot pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/replay_targets.h"

namespace fs = std::filesystem;

namespace {

bool RunFile(const MvReplayTarget& target, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return false;
  }
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A heap copy of exactly the input's size, so AddressSanitizer sees any read past its end.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  target.input(data.empty() ? nullptr : data.data(), data.size());
  return true;
}

const MvReplayTarget* FindTarget(const char* name) {
  for (size_t i = 0; i < kMvReplayTargetCount; ++i)
    if (std::strcmp(kMvReplayTargets[i].name, name) == 0) return &kMvReplayTargets[i];
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const MvReplayTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET CORPUS...; targets:");
    for (size_t i = 0; i < kMvReplayTargetCount; ++i) std::fprintf(stderr, " %s", kMvReplayTargets[i].name);
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The target's name is not an input: the target sees the program's name
  // and the corpus, as a program of its own would.
  argv[1] = argv[0];
  ++argv;
  --argc;
  // Targets that write files write them under a temporary HOME, never the user's profile.
  std::string home = (fs::temp_directory_path() / "mv-fuzz-replay-XXXXXX").string();
  if (mkdtemp(home.data()) == nullptr) return 2;
  setenv("HOME", home.c_str(), 1);
  unsetenv("USERPROFILE");
  if (target->init != nullptr) target->init(&argc, &argv);

  size_t count = 0;
  bool ok = true;
  for (int i = 1; i < argc; ++i) {
    fs::path arg(argv[i]);
    if (fs::is_regular_file(arg)) {
      ok = RunFile(*target, arg) && ok;
      ++count;
    } else if (fs::is_directory(arg)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg)) {
        if (!entry.is_regular_file()) continue;
        ok = RunFile(*target, entry.path()) && ok;
        ++count;
      }
    } else {
      std::fprintf(stderr, "no such corpus: %s\n", argv[i]);
      ok = false;
    }
  }
  fs::remove_all(home);
  std::printf("%zu inputs replayed\n", count);
  return ok && count > 0 ? 0 : 1;
}
