#include "mv/paraminfopanel.h"

VMvParamInfoPanel::VMvParamInfoPanel(wxWindow* parent) : VTitledPanel(parent, wxID_ANY, L"Измеренные параметры") {}
