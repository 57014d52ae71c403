#pragma once

// The about box: the program's name and version, the build, the libraries
// it was built with and the Firebird server and client in use.

#include <string>

class wxString;

// The box's text for a program name; asks the Firebird service manager at
// 127.0.0.1 for the local server's version (its failure text when none
// answers).
std::wstring MakeAboutText(const std::wstring& programName);
// Shows MakeAboutText in a plain box "О программе" without a parent.
void ShowAboutBox(const wxString& programName);
