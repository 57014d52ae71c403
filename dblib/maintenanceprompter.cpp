/*
 * Provides the default detail question, a headless prompter that sends every box to the log and
 * declines every question, text entry and chooser, and the process-wide current prompter. A scope
 * swaps its prompter into an atomic pointer and puts the previous one back when it is destroyed.
 * GetOperatorPrompter reads that pointer and falls back to a static headless instance.
 * GetFailureText gives the text that both the log and the error box show.
 */
#include "dblib/maintenanceprompter.h"

#include <atomic>

#include "baselib/encoding.h"
#include "baselib/exception.h"
#include "baselib/progress.h"
#include "dblib/dblog.h"

bool VMaintenancePrompter::AskWithDetails(const std::wstring& caption, const std::wstring& text,
                                          const std::wstring& details, const std::wstring&, const std::wstring&)
{
    // The button labels are dropped. Empty details leave the text as it is; otherwise the details
    // follow after a blank line, and false is passed as defaultNo.
    return AskYesNo(caption, details.empty() ? text : text + L"\n\n" + details, false);
}

bool VHeadlessPrompter::AskYesNo(const std::wstring& caption, const std::wstring& text, bool)
{
    dblib_detail::Log(dblib_detail::kWarn, caption + L": " + text);
    // defaultNo is ignored; the answer is always No.
    return false;
}

void VHeadlessPrompter::ShowMessage(const std::wstring& caption, const std::wstring& text, VPromptIcon icon)
{
    // Information and None both log as information.
    const int level = icon == VPromptIcon::Error     ? dblib_detail::kError
                      : icon == VPromptIcon::Warning ? dblib_detail::kWarn
                                                     : dblib_detail::kInfo;
    dblib_detail::Log(level, caption + L": " + text);
}

void VHeadlessPrompter::ShowDefaultMessage(const std::wstring& text) { dblib_detail::Log(dblib_detail::kInfo, text); }

bool VHeadlessPrompter::AskText(const std::wstring& caption, const std::wstring& prompt, const std::wstring&,
                                std::wstring&)
{
    dblib_detail::Log(dblib_detail::kWarn, caption + L": " + prompt);
    // answer is left untouched and initial is unused.
    return false;
}

bool VHeadlessPrompter::ChooseSaveFile(const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, std::wstring&)
{
    return false;
}

bool VHeadlessPrompter::ChooseOpenFile(const std::wstring&, const std::wstring&, const std::wstring&,
                                       const std::wstring&, std::wstring&)
{
    return false;
}

bool VHeadlessPrompter::ChooseFolder(const std::wstring&, const std::wstring&, std::wstring&) { return false; }

std::unique_ptr<VProgressInterface> VHeadlessPrompter::CreateProgress(int, const std::wstring& title, bool)
{
    // The gauge count and the cancel flag are ignored; only the title reaches the logging
    // progress.
    auto progress = std::make_unique<VLogProgress>();
    progress->SetTitle(title);
    return progress;
}

namespace {

VHeadlessPrompter g_headless;
std::atomic<VMaintenancePrompter*> g_current{nullptr};

}  // namespace

VMaintenancePrompter& GetOperatorPrompter()
{
    VMaintenancePrompter* current = g_current.load(std::memory_order_acquire);
    // Null means no scope is live.
    return current ? *current : g_headless;
}

// exchange installs the prompter and returns the one before it in a single atomic step.
VOperatorPrompterScope::VOperatorPrompterScope(VMaintenancePrompter& prompter)
    : previous_(g_current.exchange(&prompter, std::memory_order_acq_rel))
{
}

// Restores the pointer saved at construction, so scopes must end in the reverse order of their
// start.
VOperatorPrompterScope::~VOperatorPrompterScope() { g_current.store(previous_, std::memory_order_release); }

std::wstring GetFailureText(const std::exception& error)
{
    // A VException gives its own formatted text; any other exception's what() is converted to a
    // wide string.
    if (const auto* v = dynamic_cast<const VException*>(&error))
        return v->Format();
    return StringToWString(error.what());
}

void ReportMaintenanceError(VMaintenancePrompter& prompter, const std::exception& error)
{
    const std::wstring text = GetFailureText(error);
    dblib_detail::Log(1, text);
    prompter.ShowMessage(L"Ошибка", text, VPromptIcon::Error);
}
