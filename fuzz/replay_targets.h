// The fuzz targets compiled into the replay program (fuzz/replay_main.cpp);
// the table is written by fuzz/CMakeLists.txt, one row a target.
#pragma once

#include <cstddef>
#include <cstdint>

struct MvReplayTarget {
    const char* name;
    int (*input)(const uint8_t* data, size_t size);
    int (*init)(int* argc, char*** argv);  // null when the target has none
};

extern const MvReplayTarget kMvReplayTargets[];
extern const size_t kMvReplayTargetCount;
