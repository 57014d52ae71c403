#pragma once

// Texts the program shows the user about its files.

#include <string>

// "Не удалось сохранить файл: " + path.
std::wstring MakeSaveFailedMessage(const std::wstring& path);
