#pragma once

// The check of one base's description before the description dialog hands
// it over: what the operator typed, refused plainly where the base could
// never be opened or its line could not be kept in ".databases", a test
// connection where the base file is on this computer, and the rides folder
// made when the operator agrees. Plain code: the computer is reached through
// VBaseSite, the operator through the operator seam.

#include <string>

class VBaseListEntry;
class VMaintenancePrompter;

// How long a test connection waits for a server that does not answer.
inline constexpr int kBaseTestConnectTimeout = 10;

// The four texts of the description dialog.
struct VBaseDescriptionTexts {
    std::wstring name;
    std::wstring server;
    std::wstring database;
    std::wstring ridesFolder;
};

// What the check asks of this computer.
class VBaseSite {
public:
    virtual ~VBaseSite() = default;
    virtual bool IsFile(const std::wstring& path) const = 0;
    virtual bool IsFolder(const std::wstring& path) const = 0;
    // Makes the folder itself, its parent being there already; false with
    // the reason.
    virtual bool MakeFolder(const std::wstring& path, std::wstring& reason) = 0;
    // Connects to the base with the program's own account and disconnects;
    // throws what the connection raised. An empty server opens the file
    // through the embedded engine.
    virtual void TestConnection(const std::wstring& server, const std::wstring& database) = 0;
};

// This computer: the files and folders the process sees (paths in the
// process's code page), folders made with 0777 under the umask, test
// connections bounded by a connect time-out (seconds).
class VLocalBaseSite : public VBaseSite {
public:
    explicit VLocalBaseSite(int connectTimeout = kBaseTestConnectTimeout) : connectTimeout_(connectTimeout) {}

    bool IsFile(const std::wstring& path) const override;
    bool IsFolder(const std::wstring& path) const override;
    bool MakeFolder(const std::wstring& path, std::wstring& reason) override;
    // A connection that ends not connected (the client gave up without a
    // word) is a failure too.
    void TestConnection(const std::wstring& server, const std::wstring& database) override;

private:
    int connectTimeout_;
};

// The first refusal of the texts, or an empty text: the name, the base file
// and the rides folder are required; no text may hold ';' (".databases"
// keeps six fields a line); without a server the base file must be a file
// on this computer. A path that a named server sees is not tested here.
std::wstring FindBaseDescriptionRefusal(const VBaseDescriptionTexts& texts, const VBaseSite& site);

// "Сохранить" of the description dialog. A refusal is shown and the texts
// stay; else the entry takes the four texts (its periods stay). A base file
// present here is test-connected, a failure reported (ReportException or
// ReportStdException) with the dialog left open. A missing rides folder is
// offered to be made; a folder that cannot be made is said so with its
// reason. True when the dialog may end with wxID_SAVE.
bool SaveBaseDescription(const VBaseDescriptionTexts& texts, VBaseListEntry& entry, VBaseSite& site,
                         VMaintenancePrompter& prompter);
