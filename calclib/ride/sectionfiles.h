#pragma once

// The files a route section leaves beside its recording: the diagnostic logs
// written when it starts and the working zero lines and switch list written
// when it ends.

#include <memory>
#include <string>

class VAprinfo;
class VDetectOptions;
class VSituation;

// In the ride folder: the situation's marker lists in "<ride>_apr_markers.log"
// and the decoding modes in "<ride>_options.log". Failures pass to the caller
// (a marker list that cannot be written is logged by the situation).
void WriteSectionStartLogs(const VSituation& situation, const VDetectOptions& options, const std::wstring& rideFolder,
                           const std::wstring& rideFileName);

// The working zero lines "zeroLinePlan.tmp" and "zeroLineLevel.tmp" in the
// recording's folder, the corrected switches in "<ride>_switches.csv" in the
// ride folder. False when one of them could not be written (the situation
// logs which).
bool WriteSectionEndFiles(const VSituation& situation, const std::wstring& recordingFolder,
                          const std::wstring& rideFolder, const std::wstring& rideFileName);

// The situation of the section: given the ride's decoding modes first, so
// that what it derives from the a-priori data (the working zero lines)
// follows the ride's options and not those published meanwhile; then built
// from the a-priori data and told the car's VPS texts of those modes and the
// ride kind (0 working to 4 debug). Null options throw "Null pointer".
VSituation MakeSectionSituation(const VAprinfo& aprinfo, std::shared_ptr<const VDetectOptions> options,
                                int rideKind);
