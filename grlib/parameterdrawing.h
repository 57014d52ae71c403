#pragma once

#include <string>

#include "grlib/drawing.h"
#include "grlib/graphdescription.h"

// The drawing of measured parameters laid out by a graph description. The
// graph template tree makes one per description file and asks it for the
// name, filter and group it lists the description under.
class VParameterDrawing : public VDrawing {
public:
    VParameterDrawing() = default;

    // Remembers the path and reads the description from it over the values
    // held; a malformed value throws std::invalid_argument.
    void Load(const std::wstring& path);
    // The description's name, not the drawing's own.
    std::wstring GetName() const override { return description_.name; }
    std::wstring GetFilter() const { return description_.filter; }
    // "Прочие" for a description without a group.
    std::wstring GetGroup() const;

    const std::wstring& GetFilePath() const { return filePath_; }
    const VGraphDescription& GetDescription() const { return description_; }

private:
    std::wstring filePath_;
    VGraphDescription description_;
};
