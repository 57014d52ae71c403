#pragma once

// Placeholders of report templates: a name between two "%" signs, replaced
// without regard to the letter case of the name, every occurrence, in the
// attribute values, texts (CDATA included) and processing instructions of a
// subtree. The replacement is written into the document model as text, so
// the serialiser escapes it; replaced text is never scanned again.

#include <cstdint>
#include <string>
#include <vector>

#include "reportlib/xmldocument.h"

// Replaces every "%name%" in the subtree (an element, or a document with its
// prolog) by text.
void SubstituteValue(xmlNode* subtree, const std::wstring& name, const std::wstring& text);

// One placeholder with its value: the whole placeholder ("%NAME%") in upper
// case.
struct VPlaceholderValue {
    std::wstring upperPattern;
    std::wstring value;
};

// A placeholder value of a query's column.
struct VColumnValue {
    uint64_t column;
    VPlaceholderValue value;
};

// The values replaced one after the other, as so many SubstituteValue calls
// would, with one walk of the subtree and one conversion of each text that
// holds a "%".
void SubstituteValues(xmlNode* subtree, const std::vector<VPlaceholderValue>& values);

// The placeholder of a name: "%" + name + "%" in upper case.
std::wstring MakeUpperPattern(const std::wstring& name);

// The same on one wide text; upperPattern is the whole placeholder ("%NAME%")
// in upper case. True when something was replaced.
bool ReplacePlaceholder(std::wstring& text, const std::wstring& upperPattern, const std::wstring& value);

// Upper case of the process's character mapping.
std::wstring ToUpperText(const std::wstring& text);
