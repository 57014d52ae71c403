#pragma once

#include <string>

// The four process-wide option sets and their files in the configuration
// folder (VAppFolders::GetConfigFolder). Both functions run on the
// user-interface thread and publish fresh snapshots of the sets they change.

// Start-up, in the order calculation, decoding modes, reports, export: each
// set takes the values of its file (a missing file or key keeps the
// default), is marked initialised and is written back at once, so that every
// file then holds all options of its set in order with fresh comment lines.
// A file that cannot be written is logged; the start goes on.
void LoadOptionFiles(const std::wstring& configFolder);

// A change in the configuration folder: the calculation, decoding-mode and
// export sets take the values named in their files; the report set is not
// reloaded.
void ReloadOptionFiles(const std::wstring& configFolder);
