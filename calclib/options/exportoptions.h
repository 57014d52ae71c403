#pragma once

#include <string>

#include "calclib/options/optionset.h"

// The exports: save folder, upload preview and size, web-service addresses
// and FTP accounts of each export, the СДМИ export (file ".exportoptions").
// Its readers take the options by name.
class VExportOptions : public VOptionSet {
public:
    static constexpr const char* kClassName = "class VExportOptions";
    static constexpr const wchar_t* kFileName = L".exportoptions";

    VExportOptions();
    explicit VExportOptions(const std::wstring& path);

    void BuildOptions();
};
