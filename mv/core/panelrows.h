#pragma once

// The texts a value panel shows, kept beside its rows: a row is written
// only when its new text differs from the one it shows, so a panel
// updated every 25 ms touches only the fields whose value changed.
//
// Errors: an index past the rows throws std::out_of_range.

#include <cstddef>
#include <string>
#include <vector>

class VPanelRows {
public:
    explicit VPanelRows(std::size_t rows) : texts_(rows) {}

    // True, and the text kept, when the row shows another text: the caller
    // then writes it.
    bool Change(std::size_t row, const std::wstring& text)
    {
        std::wstring& shown = texts_.at(row);
        if (shown == text)
            return false;
        shown = text;
        return true;
    }
    // Every row empty, as a cleared panel shows it.
    void Clear()
    {
        for (std::wstring& text : texts_)
            text.clear();
    }
    std::size_t size() const { return texts_.size(); }

private:
    std::vector<std::wstring> texts_;
};
