// The preview of the a-priori check on a real display: the stretch of every
// way of a made-up base shown in the query results dialog under the
// template's captions, the rows the operator leaves selected handed back on
// "Ok", none on "Отмена". The modal dialog is operated from its own loop and
// ended by a guard if a step fails, so no test waits for an operator.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "baselib/encoding.h"
#include "calclib/acquisition/ridedescr.h"
#include "calclib/aprload/testing/waygenerator.h"
#include "dblib/dblib.h"
#include "dblib/testing/fbtest.h"
#include "mv/core/aprinfocheck.h"
#include "mv/core/wayobjects.h"
#include "mv/previewdialog.h"
#include "uilib/queryresultsdialog.h"
#include "uilib/testing/listdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace previewdialog_window_test {

namespace {

// The query results dialog running modally, if any.
VQueryResultsDialog* ModalResults()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<VQueryResultsDialog*>(window);
        if (dialog && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}

void Press(wxDialog& dialog, int id)
{
    auto* button = dynamic_cast<wxButton*>(dialog.FindWindow(id));
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Two ways of 10 and 20 km of a made-up base, read into an object list, and
// their stretch as the check hands it to the templates.
class PreviewDialog : public testing_support::BaseFixture {
protected:
    void SetUp() override
    {
        BaseFixture::SetUp();
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        std::tm day{};  // 2024-05-01
        day.tm_year = 124;
        day.tm_mon = 4;
        day.tm_mday = 1;
        testing_support::GenerateWays(*db_, {10, 20}, VTime(day));
        std::wstring error;
        ASSERT_TRUE(LoadWayObjects(*db_, VTime(day), false, nullptr, list_, error)) << WStringToUtf8(error);
        ASSERT_EQ(list_.size(), 2u);
        rows_ = Query(L"select * from (" + MakeWaySectionsSql(kSelectionRoute, nullptr, list_).text +
                      L") order by ADM_WAY_ID");
    }

    // Previews the rows and, once the dialog's loop runs, hands the dialog
    // to operate (which ends it); a dialog not found or left open is ended
    // by the guard with wxID_ABORT.
    bool RunPreview(VPreviewDialog& preview, const std::wstring& captions,
                    const std::function<void(VQueryResultsDialog&)>& operate)
    {
        wxTimer guard;
        guard.Bind(wxEVT_TIMER, [](wxTimerEvent&) {
            if (VQueryResultsDialog* open = ModalResults())
                open->EndModal(wxID_ABORT);
        });
        // Long: a loaded machine can take many seconds to map a window.
        guard.StartOnce(60000);
        found_ = false;
        // An operation that would come after the preview ended is dropped:
        // the test may be gone by then.
        auto running = std::make_shared<bool>(true);
        wxtestenv::Frame()->CallAfter([this, operate, running] {
            if (!*running)
                return;
            VQueryResultsDialog* dialog = ModalResults();
            found_ = dialog != nullptr;
            if (dialog)
                operate(*dialog);
        });
        const bool confirmed = preview.Preview(L"Проверка априорных данных", *rows_, captions);
        *running = false;
        guard.Stop();
        return confirmed;
    }

    static const wchar_t* Captions() { return L"way_code=Путь;START_KM=Км начала;end_km=Км конца"; }

    VWayObjectList list_;
    std::unique_ptr<VIBDataHandlerParameter> rows_;
    bool found_ = false;
};

}  // namespace

TEST_F(PreviewDialog, RowsShownUnderTheCaptionsAndTheSelectionHandedBack)
{
    VPreviewDialog preview(wxtestenv::Frame());
    std::wstring title, status;
    std::vector<std::wstring> headings;
    std::vector<std::vector<std::wstring>> cells;
    const bool confirmed = RunPreview(preview, Captions(), [&](VQueryResultsDialog& dialog) {
        title = dialog.GetTitle().ToStdWstring();
        wxListCtrl& list = *dialog.GetList();
        headings = testing_support::ListHeadings(list);
        cells = testing_support::ListCells(list);
        status = dialog.GetStatus()->GetLabel().ToStdWstring();
        // The first way left out of the report.
        list.SetItemState(0, 0, wxLIST_STATE_SELECTED);
        Press(dialog, wxID_OK);
    });
    ASSERT_TRUE(found_);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(title, L"Проверка априорных данных");
    EXPECT_EQ(headings, (std::vector<std::wstring>{L"Путь", L"Км начала", L"Км конца"}));
    EXPECT_EQ(cells, (std::vector<std::vector<std::wstring>>{{L"1", L"1", L"11"}, {L"2", L"1", L"21"}}));
    EXPECT_EQ(status, L"Выбрано 2 из 2");
    EXPECT_EQ(preview.GetSelection(), (std::vector<bool>{false, true}));
    EXPECT_EQ(ModalResults(), nullptr);
}

// "Отмена" hands back no selection, not the one of an earlier preview; bad
// captions fail before any window opens.
TEST_F(PreviewDialog, CancelledOrUnshowableTheSelectionIsEmpty)
{
    VPreviewDialog preview(wxtestenv::Frame());
    ASSERT_TRUE(RunPreview(preview, Captions(), [](VQueryResultsDialog& dialog) { Press(dialog, wxID_OK); }));
    ASSERT_EQ(preview.GetSelection(), (std::vector<bool>{true, true}));

    EXPECT_FALSE(RunPreview(preview, Captions(), [](VQueryResultsDialog& dialog) {
        dialog.GetList()->SetItemState(1, 0, wxLIST_STATE_SELECTED);
        Press(dialog, wxID_CANCEL);
    }));
    EXPECT_TRUE(found_);
    EXPECT_TRUE(preview.GetSelection().empty());

    ASSERT_TRUE(RunPreview(preview, Captions(), [](VQueryResultsDialog& dialog) { Press(dialog, wxID_OK); }));
    EXPECT_THROW(preview.Preview(L"t", *rows_, L"way_code"), std::runtime_error);
    EXPECT_TRUE(preview.GetSelection().empty());
    EXPECT_EQ(ModalResults(), nullptr);
}

}  // namespace previewdialog_window_test
