#pragma once

// The coordinate markers of a recorded ride: the curves found in its
// curvature, the kilometre posts the operator marked, the sleeper tags read
// and the whole degrees of latitude and longitude crossed. They are made
// here, above the curve finder, from the ride's data set.
//
// Errors: unreadable data-set parameters are the data set's exceptions;
// marks outside the ride's frames are skipped.

class VCalcOptions;
class VDataSetAccess;
class VDetectOptions;
class VMarkerList;

// Fills the list once (nothing happens when it is already loaded), sorts it
// by coordinate and marks it loaded; true. Without option sets the published
// ones are read.
bool LoadFromDataSet(VMarkerList& list, VDataSetAccess& dataSet);
bool LoadFromDataSet(VMarkerList& list, VDataSetAccess& dataSet, const VDetectOptions& detectOptions,
                     const VCalcOptions& calcOptions);
