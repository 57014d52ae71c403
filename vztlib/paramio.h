#pragma once

#include <string>

#include "vztlib/datablock.h"
#include "vztlib/parameters.h"

class VBaseDataFile;

// A text kept as a block of its own: UTF-8 with a terminating zero byte.
class VTextParameter {
public:
    VTextParameter() = default;
    ~VTextParameter() { Unload(); }

    // A text that is not empty stays as it is.
    bool Load(VBaseDataFile& file, int typeCode);
    bool Save(VBaseDataFile& file, int typeCode);
    void Unload();

    const std::wstring& GetText() const { return text_; }
    void SetText(const std::wstring& text) { text_ = text; }
    const std::wstring& GetStatus() const { return status_; }

private:
    std::wstring text_;
    std::wstring status_ = VDataStatusText::NotLoaded;
};
