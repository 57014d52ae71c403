#pragma once

// Where the operator's documents are saved and how a finished one is
// opened.

#include <string>

class wxWindow;

// The folder for saved reports by the report option SAVE_MODE: for
// "Спрашивать при сохранении" the one the operator chooses (starting at
// SAVE_FOLDER; empty when cancelled), else the report options' save folder.
// Throws the report option set's "not initialaized" error before the set
// is loaded.
std::wstring ChooseSaveFolder(wxWindow* parent);

// Opens a file by a command template (see reportlib/opencommandargs.h);
// when that does not start, by the default template xdg-open. Writes the
// command started, or the failure and the retry, to the log at debug
// level; throws std::runtime_error "Не удалось выполнить команду по
// умолчанию. <command>" when the default does not start either.
void RunOpenCommand(const std::wstring& commandTemplate, const std::wstring& path);
