#pragma once

// An operation cancelled by the user; it carries one text, the description.

#include <string>

#include "baselib/exception.h"

class VUserException : public VException {
public:
    explicit VUserException(const std::wstring& text) : VException(text, std::wstring(), std::wstring()) {}
};

// The text builds raise when the user cancels them.
inline constexpr const wchar_t* kReportCancelledText = L"Построение ведомости прервано пользователем";
