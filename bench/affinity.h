#pragma once

// The processors a benchmark may run on are those it was started with
// (taskset, a container's limit): it pins its threads to one or two of them,
// never to cores it picks itself, so that two runs started side by side on
// cores of their own stay apart. A thread made after a pin inherits it.

#include <sched.h>

#include <cstdio>
#include <vector>

// The cores of the process's affinity when first asked, ascending.
inline const std::vector<int>& StartedCores()
{
    static const std::vector<int> cores = [] {
        std::vector<int> found;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int core = 0; core < CPU_SETSIZE; ++core)
                if (CPU_ISSET(core, &set))
                    found.push_back(core);
        return found;
    }();
    return cores;
}

// Pins the calling thread to the n-th core it was started with (the last
// one when there are fewer); returns the core, or -1 when it cannot pin.
inline int PinToStartedCore(size_t n)
{
    const std::vector<int>& cores = StartedCores();
    if (cores.empty())
        return -1;
    const int core = cores[n < cores.size() ? n : cores.size() - 1];
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    if (sched_setaffinity(0, sizeof set, &set) != 0) {
        std::printf("(not pinned to core %d)\n", core);
        return -1;
    }
    return core;
}
