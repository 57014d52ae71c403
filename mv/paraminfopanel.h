#pragma once

// The measured-parameter panel ("Измеренные параметры").

#include "mv/titledpanel.h"

class VMvParamInfoPanel : public VTitledPanel {
public:
    explicit VMvParamInfoPanel(wxWindow* parent);
};
