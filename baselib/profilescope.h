#pragma once

#include <chrono>
#include <functional>
#include <string>

// Measures a block of work: reports "Profile scope: <name>" when built and
// "Complete in <seconds> sec." when destroyed, each as one text to the sink.
// Without a sink the scope does nothing.
class VProfileScope {
public:
    using Sink = std::function<void(const std::string&)>;

    VProfileScope(const std::string& name, Sink sink);
    ~VProfileScope();
    VProfileScope(const VProfileScope&) = delete;
    VProfileScope& operator=(const VProfileScope&) = delete;

    // "Complete in <seconds> sec." with the seconds in the default stream
    // format (six significant digits).
    static std::string MakeCompleteText(double seconds);

private:
    std::string name_;
    Sink sink_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point end_;
};
