#pragma once

#include <string>
#include <vector>

#include "baselib/progress.h"

namespace testing_support {

// A progress object that keeps every call it gets, in order, as a short
// text ("SetRange 0 6", "Step 0", "SetText 0 ...", "Update"), for a test
// to compare; it is cancelled once `cancelAfter` calls of IsCancelled have
// answered false (never with the default -1).
class RecordingProgress : public VProgressInterface {
public:
    void SetRange(int gauge, int range) override { Add(L"SetRange " + Num(gauge) + L" " + Num(range)); }
    void SetPosition(int gauge, int value) override { Add(L"SetPosition " + Num(gauge) + L" " + Num(value)); }
    void Step(int gauge) override { Add(L"Step " + Num(gauge)); }
    void SetText(int line, const std::wstring& text) override { Add(L"SetText " + Num(line) + L" " + text); }
    void SetTitle(const std::wstring& text) override { Add(L"SetTitle " + text); }
    bool IsCancelled() override { return cancelAfter >= 0 && ++cancelQuestions > cancelAfter; }
    void Update() override { Add(L"Update"); }

    // The calls that start with prefix.
    std::vector<std::wstring> CallsStartingWith(const std::wstring& prefix) const
    {
        std::vector<std::wstring> out;
        for (const std::wstring& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0)
                out.push_back(call);
        return out;
    }

    std::vector<std::wstring> calls;
    int cancelAfter = -1;
    int cancelQuestions = 0;
private:
    static std::wstring Num(int value) { return std::to_wstring(value); }
    void Add(std::wstring call) { calls.push_back(std::move(call)); }
};

}  // namespace testing_support
