/*
 * Turns an exception caught by the event loop into the text of a message box, and writes unknown
 * and fatal errors to both the log and the operator.
 */
#include "mv/core/loopexception.h"

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/log.h"
#include "dblib/maintenanceprompter.h"

VLoopExceptionBox ChooseLoopExceptionBox(const std::exception_ptr& error)
{
    try {
        // A null pointer skips the rethrow and reaches the unknown-exception text below.
        if (error)
            std::rethrow_exception(error);
    } catch (const VException& e) {
        return {e.Format(), true};
    } catch (const std::exception& e) {
        // The narrow what() text is converted leniently to a wide string.
        return {TextToWStringLenient(e.what()), true};
    } catch (const wchar_t* text) {
        // A thrown null wide pointer gives empty text, but still counts as a known exception.
        return {text ? std::wstring(text) : std::wstring(), true};
    } catch (const std::wstring& text) {
        return {text, true};
    } catch (...) {
    }
    // Reached for a null pointer or any other thrown type; false marks text that does not come
    // from the exception.
    return {kUnknownExceptionText, false};
}

void ReportUnhandledException(VMaintenancePrompter& prompter)
{
    VLog::Instance().Write(VLogRecord(kUnknownExceptionText, VLOG_ERROR));
    prompter.ShowMessage(kErrorCaption, kUnknownExceptionText, VPromptIcon::Error);
}

void ReportFatalException(VMaintenancePrompter& prompter)
{
    VLog::Instance().Write(VLogRecord(kFatalExceptionText, VLOG_ERROR));
    prompter.ShowMessage(kErrorCaption, kFatalExceptionText, VPromptIcon::Error);
}
