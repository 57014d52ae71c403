#pragma once

#include <map>
#include <string>

// Readable Russian messages for the named constraints of the a-priori
// database. A server error text names the violated constraint; the text shown
// to the user carries the message in its place.

// The process-wide table, filled once during static initialisation and only
// read afterwards (no lock needed).
const std::map<std::wstring, std::wstring>& ConstraintMessages();

// Fills a table with every constraint name and its message (the first message
// of a name wins).
void BuildConstraintMessages(std::map<std::wstring, std::wstring>& table);

// Replaces every constraint name of the table that occurs in the text as a
// whole identifier (not as part of a longer name) by its message; letter case
// is ignored.
std::wstring ReplaceConstraintNames(const std::wstring& text);
