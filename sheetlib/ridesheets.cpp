// The ride's own sheets, in the processor's order: geometry, additional
// parameters by 436, additional parameters by 2230. The one place where the
// set of sheets a ride draws is decided.

#include "sheetlib/extragraph.h"
#include "sheetlib/extragraph2230.h"
#include "sheetlib/geometrygraph.h"
#include "sheetlib/graphprocessor.h"

VMVGraphProcessor::Sheets MakeRideSheets(const VSheetStart& start, const VSheetEnvironment& environment)
{
    VMVGraphProcessor::Sheets sheets;
    sheets[0] = std::make_unique<VMVGeometryGraph>(start.rideFolder, start.recordingFolder, start.rideFileName,
                                                   environment);
    sheets[1] = std::make_unique<VMVExtraGraph>(start.rideFolder, start.recordingFolder, start.rideFileName,
                                                environment);
    sheets[2] = std::make_unique<VMVExtraGraph2230>(start.rideFolder, start.recordingFolder, start.rideFileName,
                                                    environment);
    return sheets;
}
