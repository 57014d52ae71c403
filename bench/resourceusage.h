#pragma once

// What a benchmark reads of its own process: the peak resident memory, the
// heap in use and the processor time spent so far (user and system) by the
// process or by the calling thread, so that a rate can be given by processor
// time beside the wall clock on a shared machine.

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The bytes the allocator has handed out and not had back: what a
// structure holds is the difference before and after it is built.
inline std::size_t HeapInUseBytes() { return mallinfo2().uordblks; }

// A line "<key> <kB> kB" of /proc/self/status; 0 where it cannot be read.
inline long StatusKilobytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return 0;
}

// The resident memory now, and its peak since the last ResetPeakResident
// (or the start) as the kernel keeps it.
inline long ResidentKilobytes() { return StatusKilobytes("VmRSS"); }
inline long PeakResidentKilobytes() { return StatusKilobytes("VmHWM"); }

// Starts the peak of PeakResidentKilobytes again from the present resident
// memory, so that a phase's peak is not an earlier phase's; false where the
// kernel does not let it.
inline bool ResetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

inline double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double ThreadProcessorSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Processor seconds of every thread of the process by its id, as the kernel
// counts them (user and system ticks), so that a benchmark can tell the
// busiest of the threads it did not make (a ride thread) apart.
inline std::map<long, double> ThreadSecondsById()
{
    std::map<long, double> seconds;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        // After the name: state (3) ... utime is field 14, stime 15.
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        seconds[std::stol(entry.path().filename().string())] = static_cast<double>(utime + stime) / tick;
    }
    return seconds;
}
