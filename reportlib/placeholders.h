#pragma once

// Placeholders of report templates: a name between two "%" signs, replaced
// without regard to the letter case of the name, every occurrence, in the
// attribute values, texts (CDATA included) and processing instructions of a
// subtree. The replacement is written into the document model as text, so
// the serialiser escapes it; replaced text is never scanned again.

#include <string>

#include "reportlib/xmldocument.h"

// Replaces every "%name%" in the subtree (an element, or a document with its
// prolog) by text.
void SubstituteValue(xmlNode* subtree, const std::wstring& name, const std::wstring& text);

// The same on one wide text; upperPattern is the whole placeholder ("%NAME%")
// in upper case. True when something was replaced.
bool ReplacePlaceholder(std::wstring& text, const std::wstring& upperPattern, const std::wstring& value);

// Upper case of the process's character mapping.
std::wstring ToUpperText(const std::wstring& text);
