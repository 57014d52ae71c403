#pragma once

// What the graph tree does with description files besides listing them:
// delete one, export one to any place, import one from any place into the
// user's graphics folder. Plain code over the operator seam: the tree passes
// the selected item's file and refills itself when told.

#include <string>

class VMaintenancePrompter;

// The file name an imported description gets: the WHOLE chosen path, each
// of : * ? " < > | / \ replaced by "_" ("/home/u/x/a.xml" gives
// "_home_u_x_a.xml").
std::wstring MakeImportedGraphFileName(const std::wstring& chosenPath);

// Asks "Удалить файл графика?" and deletes the file on Yes. True when it was
// deleted; a failure is shown with the path and the reason.
bool DeleteGraphFile(VMaintenancePrompter& prompter, const std::wstring& path);

// Offers "<name>.xml" in the user's folder, asks before replacing a file
// that exists and copies the description there; a failed copy is shown with
// the path and the reason and leaves an existing file whole.
void ExportGraphFile(VMaintenancePrompter& prompter, const std::wstring& userFolder, const std::wstring& name,
                     const std::wstring& path);

// Lets the operator choose a file, reads it (a file that is no description
// is refused with the reader's reason), asks before replacing the file of
// the same name in the user's folder and copies it there. True when a file
// was imported.
bool ImportGraphFile(VMaintenancePrompter& prompter, const std::wstring& userFolder);
