/*
 * Builds the text reporting that a file could not be saved.
 */
#include "baselib/messages.h"

std::wstring MakeSaveFailedMessage(const std::wstring& path) { return L"Не удалось сохранить файл: " + path; }
