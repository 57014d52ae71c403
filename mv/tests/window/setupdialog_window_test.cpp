// The program settings dialog on a real display: its controls loaded from
// the program settings, the display modes excluding each other, the address
// checks holding OK back, and what OK and Cancel leave in ".mirval".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

#include "baselib/encoding.h"
#include "baselib/iniconfig.h"
#include "baselib/singleton.h"
#include "baselib/testing/logcapture.h"
#include "baselib/testing/tempdir.h"
#include "calclib/acquisition/mvconfig.h"
#include "mv/setupdialog.h"
#include "uilib/screenbox.h"
#include "uilib/testing/dialogdriver.h"
#include "uilib/testing/wxtestenv.h"

namespace setupdialog_window_test {

using testing_support::LogCapture;
using testing_support::ReadBytes;

namespace {

const std::vector<std::wstring> kStoreRecords{L"Обновление настроек MV", L"Запись настроек MV в файл",
                                              L"Настройки MV сохранены"};

// The process-wide settings read from a ".mirval" of the test's own.
class SetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(wxtestenv::Frame(), nullptr);
        path_ = dir_.file(".mirval");
        testing_support::WriteBytes(path_, "\xEF\xBB\xBF"
                                           "CompactMode=1\r\nChrouteButton=3\r\nRecv3=10.0.0.3\r\nSensor=pevm1\r\n");
        VSingleton<VMvConfig>::Instance() = VMvConfig(std::make_shared<VIniConfig>(StringToWString(path_)));
        dialog_ = new VMvSetupDialog(wxtestenv::Frame());
    }
    void TearDown() override { dialog_->Destroy(); }

    // Ticks or clears a box as the operator does: the value, then its event.
    static void Click(wxCheckBox* box, bool value)
    {
        box->SetValue(value);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(value ? 1 : 0);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }
    // Types into an address row (SetValue sends the text event).
    static void Type(VScreenBox* box, std::size_t row, const wchar_t* text) { box->GetRow(row)->GetTextCtrl()->SetValue(text); }

    // Shows the dialog modally and presses the buttons in turn once its loop
    // runs; a dialog left open is ended, so no test waits for an operator.
    int RunModal(const std::vector<int>& buttons)
    {
        wxDialog* dialog = dialog_;
        return testing_support::ShowModalOperated(*dialog_, [dialog, buttons] {
            for (const int id : buttons)
                ASSERT_TRUE(testing_support::ClickButton(*dialog, id)) << id;
        });
    }

    testing_support::TempDir dir_;
    std::string path_;
    VSingleton<VMvConfig>::VScopedOverride config_;
    VMvSetupDialog* dialog_ = nullptr;
};

TEST_F(SetupDialog, ControlsShowTheSettings)
{
    EXPECT_EQ(dialog_->GetTitle(), L"Настройки программы");
    EXPECT_TRUE(dialog_->GetCompactModeBox()->GetValue());
    EXPECT_FALSE(dialog_->GetExpandedModeBox()->GetValue());
    EXPECT_EQ(dialog_->GetSensorBox()->GetText(0), L"pevm1");
    EXPECT_EQ(dialog_->GetReceiverBox()->GetRowCount(), 6u);
    EXPECT_EQ(dialog_->GetReceiverBox()->GetText(2), L"10.0.0.3");
    EXPECT_EQ(dialog_->GetReceiverBox()->GetText(0), L"");
    const VSetupSettings shown = dialog_->GetSettings();
    EXPECT_EQ(shown.chrouteButton, 3);
    EXPECT_TRUE(shown.indicateOptSwitches);  // a default
    EXPECT_TRUE(shown.startKms);
    EXPECT_EQ(dialog_->GetOkButton()->GetId(), 5100);
    EXPECT_EQ(dialog_->FindWindow(5101)->GetLabel(), L"Отмена");
    EXPECT_TRUE(dialog_->GetOkButton()->IsEnabled());
    EXPECT_EQ(dialog_->GetProblemText(), L"");
}

TEST_F(SetupDialog, EachDisplayModeClearsTheOther)
{
    wxCheckBox* expanded = dialog_->GetExpandedModeBox();
    wxCheckBox* compact = dialog_->GetCompactModeBox();
    EXPECT_EQ(expanded->GetId(), VMvSetupDialog::ID_EXPANDED_MODE);
    EXPECT_EQ(compact->GetId(), VMvSetupDialog::ID_COMPACT_MODE);
    Click(expanded, true);
    EXPECT_TRUE(expanded->GetValue());
    EXPECT_FALSE(compact->GetValue());
    Click(compact, true);
    EXPECT_TRUE(compact->GetValue());
    EXPECT_FALSE(expanded->GetValue());
    // Clearing one leaves the other as it is: both may be clear.
    Click(compact, false);
    EXPECT_FALSE(compact->GetValue());
    EXPECT_FALSE(expanded->GetValue());
}

TEST_F(SetupDialog, MistypedAddressHoldsOkBack)
{
    VScreenBox* receivers = dialog_->GetReceiverBox();
    struct Step {
        VScreenBox* box;
        std::size_t row;
        const wchar_t* text;
        bool ok;
    };
    const Step steps[] = {
        {receivers, 1, L"192.168.1.300", false}, {receivers, 1, L"192.168.1.30", true},
        {receivers, 1, L"10.0.0.1 x", false},    {receivers, 1, L"", true},
        {dialog_->GetSensorBox(), 0, L"pevm 1", false}, {dialog_->GetSensorBox(), 0, L"", true},
    };
    for (const Step& s : steps) {
        Type(s.box, s.row, s.text);
        EXPECT_EQ(dialog_->GetOkButton()->IsEnabled(), s.ok) << WStringToUtf8(s.text);
        EXPECT_EQ(dialog_->GetProblemText().empty(), s.ok) << WStringToUtf8(s.text);
        if (!s.ok) {
            EXPECT_NE(dialog_->GetProblemText().find(s.text), std::wstring::npos);
        }
    }
}

TEST_F(SetupDialog, OkWithoutChangesRewritesTheWholeFile)
{
    LogCapture log;
    EXPECT_EQ(RunModal({wxID_OK}), wxID_OK);
    std::vector<std::wstring> ours;
    for (const std::wstring& t : log.TextsAtLevel(4))
        if (t.find(L"настроек MV") != std::wstring::npos || t.find(L"Настройки MV") != std::wstring::npos)
            ours.push_back(t);
    EXPECT_EQ(ours, kStoreRecords);
    const std::string bytes = ReadBytes(path_);
    for (const char* line : {"CompactMode=1\r\n", "ChrouteButton=3\r\n", "Recv3=10.0.0.3\r\n", "Recv2=\r\n",
                             "Sensor=pevm1\r\n", "ExpandedMode=0\r\n", "PacketFormat=0\r\n"})
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
}

TEST_F(SetupDialog, OkStoresWhatTheOperatorChanged)
{
    Click(dialog_->GetExpandedModeBox(), true);
    Type(dialog_->GetReceiverBox(), 1, L"192.168.1.30");
    EXPECT_EQ(RunModal({wxID_OK}), wxID_OK);
    const VMvConfig& config = VSingleton<VMvConfig>::Instance();
    EXPECT_TRUE(config.ExpandedMode.value);
    EXPECT_FALSE(config.CompactMode.value);
    EXPECT_EQ(config.Recv2.value, L"192.168.1.30");
    const VMvConfig reread(std::make_shared<VIniConfig>(StringToWString(path_)));
    EXPECT_EQ(reread.Recv2.value, L"192.168.1.30");
    EXPECT_TRUE(reread.ExpandedMode.value);
}

TEST_F(SetupDialog, CancelAndRefusedOkWriteNothing)
{
    const std::string before = ReadBytes(path_);
    Click(dialog_->GetExpandedModeBox(), true);
    Type(dialog_->GetReceiverBox(), 1, L"192.168.1.300");
    LogCapture log;
    // OK pressed (as Enter in a field would) while an address is wrong: the
    // dialog stays open; then Cancel.
    EXPECT_EQ(RunModal({wxID_OK, wxID_CANCEL}), wxID_CANCEL);
    EXPECT_EQ(ReadBytes(path_), before);
    EXPECT_FALSE(VSingleton<VMvConfig>::Instance().ExpandedMode.value);
    EXPECT_EQ(VSingleton<VMvConfig>::Instance().Recv2.value, L"");
    for (const std::wstring& record : kStoreRecords)
        EXPECT_FALSE(log.Has(record)) << WStringToUtf8(record);
}

}  // namespace

}  // namespace setupdialog_window_test
