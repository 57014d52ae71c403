#pragma once

// What the program does with an exception that escaped an event handler:
// a VException or a standard exception, a wide text thrown as a pointer or
// as a std::wstring, are shown in an error box captioned "Ошибка" and the
// event loop goes on with the next event; anything else ends the program
// with "Неизвестное исключение. Приложение будет закрыто".
//
// Errors: never throws; the exception asked about is only looked at.

#include <exception>
#include <string>

inline constexpr const wchar_t* kErrorCaption = L"Ошибка";
inline constexpr const wchar_t* kUnknownExceptionText = L"Неизвестное исключение. Приложение будет закрыто";
inline constexpr const wchar_t* kFatalExceptionText = L"Неисправимая ошибка. Приложение будет закрыто";

struct VLoopExceptionBox {
    // The box's text; its caption is always kErrorCaption, its icon the
    // error icon.
    std::wstring text;
    // The event loop goes on after the box; false: the program ends.
    bool loopGoesOn = true;
};

VLoopExceptionBox ChooseLoopExceptionBox(const std::exception_ptr& error);

class VMaintenancePrompter;

// "Неизвестное исключение. Приложение будет закрыто".
void ReportUnhandledException(VMaintenancePrompter& prompter);
// "Неисправимая ошибка. Приложение будет закрыто".
void ReportFatalException(VMaintenancePrompter& prompter);
