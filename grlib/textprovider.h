#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Texts for the text elements.
class VTextProvider {
public:
    virtual ~VTextProvider() = default;
    virtual uint64_t GetCount() const = 0;
    virtual std::wstring GetText(uint64_t i) const = 0;
};

// Texts the builder of a drawing adds.
class VUserTextProvider : public VTextProvider {
public:
    uint64_t GetCount() const override { return texts_.size(); }
    // std::out_of_range past the end.
    std::wstring GetText(uint64_t i) const override { return texts_.at(i); }
    void AddText(const std::wstring& text) { texts_.push_back(text); }
    void Clear() { texts_.clear(); }

private:
    std::vector<std::wstring> texts_;
};
