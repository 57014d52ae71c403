#pragma once

// The toolkit's own messages (wxLogError, wxLogWarning, ... of the toolkit
// and of code that uses it) go into the program log at the matching level,
// never into a dialog of the toolkit's over the ride.

#include <wx/log.h>

class VWxLogTarget : public wxLog {
public:
    // The program log's level of a toolkit level: errors 1, warnings 2,
    // messages and information 3, the rest 4.
    static int ProgramLevel(wxLogLevel level);

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;
};
