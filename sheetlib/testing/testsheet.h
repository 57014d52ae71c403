#pragma once

// A small sheet of the base for the tests and the benchmark: the kilometre
// strip with the a-priori objects and the statuses, the overlay with the
// event ticks, marks and side-track stretches, the events area, and the
// header, page number, summary and stage texts every sheet has. It names its
// files and judges its policies by a row given to it (the geometry sheet's
// by default), so the processor can be driven with three of them.

#include <functional>
#include <string>

#include "sheetlib/mvgraph.h"

namespace testing_support {

class VTestSheet : public VMVGraph {
public:
    VTestSheet(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& fileBase,
               VSheetEnvironment environment, const VSheetNames& names = kGeometrySheetNames,
               const VSheetPolicy& policy = kGeometrySheetPolicy, double scale = 40);

    void DrawKm(const VMVKmData& km, const VSituation& situation) override;
    void ClearData() override;
    bool IsPrintRequired(const VMVKmData& km) const override;
    bool IsSaveRequired(const VMVKmData& km) const override;

    // Called at the start and at the end of DrawKm (a test looks at the
    // sheet or makes it fail with them).
    std::function<void(VTestSheet&, const VMVKmData&)> beforeDrawKm;
    std::function<void(VTestSheet&, const VMVKmData&)> afterDrawKm;
    // Kilometres DrawKm was given, by number.
    std::vector<int> drawnKms;

    using VMVGraph::FillKmObjects;
    // The providers, for the tests that read them.
    const VMVGraph& Base() const { return *this; }
    VMVEventInfoData& Events() const { return *eventData; }
    VDequeData& Lines() const { return *lineData; }
    VDequeData& Provider(const std::wstring& name) const;
    VSwitchData& Switches() const { return *switchData2; }
    std::shared_ptr<VArea> Area(const std::wstring& name) const;

protected:
    const VSheetNames& GetNames() const override { return names_; }

private:
    const VSheetNames& names_;
    const VSheetPolicy& policy_;
};

}  // namespace testing_support
