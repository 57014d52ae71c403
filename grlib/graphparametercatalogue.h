#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

// The data expressions a graph can draw, each with the Russian name the
// graph setup dialog shows for it, in the dialog's order. Only texts are
// stored and compared; what an expression means is decided where graphs are
// built.
class VGraphParameterCatalogue {
public:
    using Entry = std::pair<std::wstring, std::wstring>;  // expression, name

    void Add(const std::wstring& expression, const std::wstring& name);
    // The name of the first entry whose expression is exactly the text
    // (case and blanks count); the empty text when there is none.
    const std::wstring& FindName(const std::wstring& expression) const;
    // The expression of the first entry whose name is exactly the text.
    const std::wstring& FindExpression(const std::wstring& name) const;

    std::size_t size() const { return entries_.size(); }
    const Entry& operator[](std::size_t index) const { return entries_[index]; }
    std::deque<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::deque<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::deque<Entry> entries_;
    std::wstring empty_;
};

// The process's catalogue, built on the first call (also when two threads
// ask first together) and the same object afterwards.
const VGraphParameterCatalogue& GetGraphParameterCatalogue();
