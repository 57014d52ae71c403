#pragma once

// The ride's seven HTML pages: every message of a ride part (a-priori
// events, marks, deviations by group, assessed kilometres) becomes one row
// of one page, named by the part's file-name stem and a suffix. A page is
// started by its first message (head and table head) and grows by one open,
// append and close per message, so that it holds every row written even
// after an abnormal end; CloseRideHtmlPages ends the tables and pages.
// UTF-8 without a byte-order mark, CR LF.
//
// Errors: a page that cannot be appended to is logged at error level with
// its path, once until it can be written again; the ride goes on.

#include <set>
#include <string>

class VAprinfo;
class VNotificationWriter;
class VUtf8TextBuffer;
struct VMvMessageData;

// What the pages of one ride part are written with: the direction and way
// of the part's a-priori data, and the pages whose failure is logged.
class VRidePages {
public:
    VRidePages() = default;
    explicit VRidePages(const VAprinfo& aprinfo);

    std::wstring dirCode;
    std::wstring dirName;
    std::wstring wayName;

    // Appends the text to the page; false, logged once until the page is
    // written again, when it cannot.
    bool Append(const std::wstring& path, const VUtf8TextBuffer& text);

private:
    std::set<std::wstring> failed_;
};

// Appends the message to its page (kinds 1 to 4; the others write
// nothing); a deviation then goes to the writer when one is given.
void WriteHtml(const VMvMessageData& message, const std::wstring& folder, const std::wstring& stem,
               VNotificationWriter* writer, VRidePages& pages);

// Ends the tables and pages of the part's pages that exist, in the order of
// their suffixes.
void CloseRideHtmlPages(const std::wstring& folder, const std::wstring& stem, VRidePages& pages);
