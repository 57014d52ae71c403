#pragma once

// SQL scripts: splitting a script into its statements. A connection runs a
// script with VIBDatabase::ExecuteScript.

#include <string>
#include <vector>

// Statements of a script in the order they run: comments outside quoted
// texts removed, SET TERM followed; a last statement without a terminator is
// kept. An empty SET TERM terminator throws VSimpleException.
std::vector<std::wstring> SplitSqlScript(const std::wstring& script);
