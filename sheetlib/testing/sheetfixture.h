#pragma once

// A way of three kilometres (10, 11 and 12 from 0) with the objects the
// sheets annotate on kilometre 11, its track situation, a ride context over
// options a test may change, and kilometre records with frames over it.

#include <memory>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/options/testing/scopedoptions.h"
#include "calclib/ride/sheetaccess.h"
#include "sheetlib/mvgraph.h"

class VCalcOptions;
class VDetectOptions;
class VMVKmData;
class VSituation;
struct VRideContext;

namespace testing_support {

// The fixed version text and clock of the tests.
inline const wchar_t kTestVersion[] = L"1.2.3[01.01.2026]";
VTime TestClock();

struct VFixtureWay {
    // Kilometres 10-12 of one distance of the road "дорога".
    static VAprinfo Plain();
    // Kilometre 11 (1000-2000) with a bridge, a tunnel, a crossing, a curve
    // coming in from kilometre 10, order speeds, a temporary limit, a
    // station, a division, a repair, a test run, welded rail, an object
    // description, sleepers of type 3 over its first half, an insulated
    // joint and two switches (no. 5 of side 1 and direction -1 at 1700, no.
    // 7 without a side at 1850).
    static VAprinfo Full();
};

class VSheetFixture {
public:
    explicit VSheetFixture(const VAprinfo& way = VFixtureWay::Full());
    ~VSheetFixture();

    // Sets an option; the context is made anew, so set options before the
    // sheets are made.
    void Set(const std::wstring& key, const std::wstring& value);
    const std::shared_ptr<VRideContext>& Context() const { return context_; }
    VSituation& Situation() const { return *situation_; }
    VSheetSettings Settings() const;
    VSheetEnvironment Environment() const;
    // The start of a section whose files go to the folder.
    VSheetStart Start(const std::wstring& outputFolder, const std::wstring& tempFolder,
                      const std::wstring& fileBase = L"ride") const;

    // Kilometre `km` with frames every `step` m over [from, to] (to < from:
    // against the coordinate).
    std::shared_ptr<VMVKmData> MakeKm(int km, double from, double to, double step = 1.0) const;
    std::shared_ptr<VMVKmData> MakeEmptyKm(int km) const;

private:
    // Fresh process-wide option sets for what the situation reads of them.
    ScopedOptions scopedOptions_;
    std::shared_ptr<VDetectOptions> detect_;
    std::shared_ptr<VCalcOptions> calc_;
    std::shared_ptr<VRideContext> context_;
    std::unique_ptr<VSituation> situation_;
};

}  // namespace testing_support
