/*
 * Writes the files a section leaves at its start and end, and builds the section's situation from
 * the a-priori data and the ride's options. Every path is a folder joined to a file name by the
 * platform's separator.
 */
#include "calclib/ride/sectionfiles.h"

#include "baselib/exception.h"
#include "baselib/filename.h"
#include "calclib/options/detectoptions.h"
#include "calclib/situation/situation.h"

namespace {

std::wstring InFolder(const std::wstring& folder, const std::wstring& name)
{
    return folder + GetPathSeparator() + name;
}

}  // namespace

void WriteSectionStartLogs(const VSituation& situation, const VDetectOptions& options, const std::wstring& rideFolder,
                           const std::wstring& rideFileName)
{
    situation.WriteMarkers(InFolder(rideFolder, rideFileName + L"_apr_markers.log"));
    options.SaveAs(InFolder(rideFolder, rideFileName + L"_options.log"));
}

bool WriteSectionEndFiles(const VSituation& situation, const std::wstring& recordingFolder,
                          const std::wstring& rideFolder, const std::wstring& rideFileName)
{
    // Each write is called before `&& written` is checked, so one failure does not skip the later
    // files. `written` ends true only when all three succeed.
    bool written = situation.SavePlanZeroLine(InFolder(recordingFolder, L"zeroLinePlan.tmp"));
    written = situation.SaveLevelZeroLine(InFolder(recordingFolder, L"zeroLineLevel.tmp")) && written;
    written = situation.WriteSwitchCorrections(InFolder(rideFolder, rideFileName + L"_switches.csv")) && written;
    return written;
}

VSituation MakeSectionSituation(const VAprinfo& aprinfo, std::shared_ptr<const VDetectOptions> options, int rideKind)
{
    // The options are dereferenced for the VPS texts below, so they are checked before anything is
    // set.
    if (!options)
        throw MakeNullPointerError(__FILE__, __LINE__);
    VSituation situation;
    // The options must be set before SetAprinfo. The three VPS texts are read from that same
    // options object.
    situation.SetRideOptions(options);
    situation.SetAprinfo(aprinfo);
    situation.SetVps(options->GetOption(L"VPS").GetValue());
    situation.SetVpsVendor(options->GetOption(L"VPS_VENDOR").GetValue());
    situation.SetVpsModel(options->GetOption(L"VPS_MODEL").GetValue());
    situation.SetRideKind(rideKind);
    return situation;
}
