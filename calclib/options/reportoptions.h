#pragma once

#include <string>

#include "calclib/options/optionset.h"

// The reports: where they are saved, how a finished one is opened, the
// formats of the report file and of its charts (file ".reportoptions").
class VBuildReportOptions : public VOptionSet {
public:
    static constexpr const char* kClassName = "class VBuildReportOptions";
    static constexpr const wchar_t* kFileName = L".reportoptions";

    VBuildReportOptions();
    explicit VBuildReportOptions(const std::wstring& path);

    void BuildOptions();

    // The folder reports are saved in: the report folder of the application
    // folders for "В пользовательскую папку", else SAVE_FOLDER.
    std::wstring GetSaveFolder() const;
    // The command template that opens a finished report; "%f" stands for the
    // report file.
    std::wstring GetOpenCommand() const;
};
