#include "mv/rideinfopanel.h"

VMvRideInfoPanel::VMvRideInfoPanel(wxWindow* parent, int mode)
    : VTitledPanel(parent, wxID_ANY, L"Информация о поездке"), mode_(mode)
{
}
