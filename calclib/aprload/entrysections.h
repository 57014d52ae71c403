#pragma once

// The sections the load entry reads itself, after the passport sections:
// track distances, divisions, temporary speeds, RFID labels, test runs and,
// after the markers, subgrade deformations.

class VAprinfoLoadFrame;
class VDetectOptions;

void LoadDistances(VAprinfoLoadFrame& frame);
// The division form follows USE_PDB of the decoding-mode options.
void LoadDivisions(VAprinfoLoadFrame& frame, const VDetectOptions& options);
void LoadTempSpeeds(VAprinfoLoadFrame& frame);
void LoadRfids(VAprinfoLoadFrame& frame);
void LoadTestruns(VAprinfoLoadFrame& frame);
void LoadSubgrades(VAprinfoLoadFrame& frame);
