#include "mv/mainframe.h"

VMvMainFrame::VMvMainFrame(wxWindow* parent) : wxFrame(parent, wxID_ANY, L"Мирвал") {}
