/*
 * Asks whether to update an older base's schema. The constructor fills a VUpdateDBRequest with the
 * base, the version, the configuration folder and the worker runner, loads the remembered choices
 * into the two boxes, and lays out the question. "Да" copies the boxes into the request and lets
 * ConfirmDatabaseUpdate decide the end code. UpdateDatabaseStructure then runs the update from the
 * request the dialog kept.
 */
#include "uilib/updatedbdialog.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "baselib/exception.h"
#include "dblib/ibdatabase.h"
#include "dblib/maintenanceprompter.h"
#include "uilib/dialogsupport.h"
#include "uilib/updatescriptsworker.h"

namespace {

constexpr int kQuestionPictureSize = 32;

// The toolkit's question icon at 32 x 32 pixels.
wxBitmap MakeQuestionPicture()
{
    // Even when asked for 32 pixels the art provider may return another size, which is scaled
    // below; a missing icon becomes a blank bitmap of that size.
    wxBitmap picture = wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX, wxSize(kQuestionPictureSize, kQuestionPictureSize));
    if (!picture.IsOk())
        return wxBitmap(kQuestionPictureSize, kQuestionPictureSize);
    if (picture.GetWidth() != kQuestionPictureSize || picture.GetHeight() != kQuestionPictureSize)
        picture = wxBitmap(picture.ConvertToImage().Scale(kQuestionPictureSize, kQuestionPictureSize, wxIMAGE_QUALITY_HIGH));
    return picture;
}

int ReadVersion(const std::shared_ptr<VIBDatabase>& database)
{
    // This runs in the delegating constructor's argument list, so a null base throws before any
    // window is made.
    if (!database)
        throw MakeNullPointerError(__FILE__, __LINE__);
    return GetSchemaVersion(*database);
}

}  // namespace

VUpdateDBDialog::VUpdateDBDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database)
    : VUpdateDBDialog(parent, database, ReadVersion(database))
{
}

VUpdateDBDialog::VUpdateDBDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database, int version,
                                 const std::wstring& configFolder)
    : wxDialog(parent, wxID_ANY, L"Требуется обновление базы данных", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE)
{
    request_.db = std::move(database);
    request_.version = version;
    request_.configFolder = configFolder;
    // The update later runs its scripts through this runner on a worker thread.
    request_.runScripts = RunUpdateScriptsOnWorker;

    const std::wstring text = L"Текущая версия БД - " + std::to_wstring(version) + L". Обновить до версии " +
                              std::to_wstring(kRequiredSchemaVersion) + L"?";
    auto* picture = new wxStaticBitmap(this, wxID_STATIC, MakeQuestionPicture());
    message_ = new wxStaticText(this, wxID_ANY, text);
    auto* yes = new wxButton(this, wxID_YES, L"Да");
    auto* no = new wxButton(this, wxID_NO, L"Нет");
    check_ = new wxCheckBox(this, wxID_ANY, L"Проверить БД перед обновлением");
    backup_ = new wxCheckBox(this, wxID_ANY, L"Создать резервную копию БД");
    // The remembered choices go into the request first and only then into the boxes, so the boxes
    // start as they were last left.
    ReadUpdateChoices(request_);
    check_->SetValue(request_.checkBeforeUpdate);
    backup_->SetValue(request_.backupBeforeUpdate);

    const int border = wxSizerFlags::GetDefaultBorder();
    auto* upper = new wxBoxSizer(wxHORIZONTAL);
    upper->Add(picture, 0, wxALL, 3 * border);
    upper->Add(message_, 0, wxALIGN_CENTER_VERTICAL | wxALL, border);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    boxes->Add(check_, 0, wxALL, border);
    boxes->Add(backup_, 0, wxALL, border);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(yes, 0, wxALL, border);
    buttons->Add(no, 0, wxALL, border);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(upper, 0, wxALL, border);
    main->Add(boxes, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizerAndFit(main);
    Centre(wxBOTH);

    // The close box answers "Нет".
    SetEscapeId(wxID_NO);
    Bind(wxEVT_BUTTON, &VUpdateDBDialog::OnYes, this, wxID_YES);
    Bind(wxEVT_BUTTON, EndModalNo, wxID_NO);
}

VUpdateDBDialog::~VUpdateDBDialog() = default;

void VUpdateDBDialog::OnYes(wxCommandEvent&)
{
    // The dialog stays hidden while ConfirmDatabaseUpdate runs, since that call may check the base
    // and ask through the operator prompter.
    Show(false);
    // The confirmation works from the request, so the boxes' states must be in it first.
    request_.checkBeforeUpdate = check_->GetValue();
    request_.backupBeforeUpdate = backup_->GetValue();
    const bool confirmed = ConfirmDatabaseUpdate(request_, GetOperatorPrompter());
    EndDialogWith(*this, confirmed ? wxID_YES : wxID_NO);
}

bool UpdateDatabaseStructure(VUpdateDBDialog& dialog)
{
    // A copy is made because the update takes a non-const request and the dialog hands out only a
    // const one.
    VUpdateDBRequest request = dialog.GetRequest();
    return UpdateDatabaseStructure(request, GetOperatorPrompter());
}
