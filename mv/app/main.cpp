// The program's entry: the toolkit makes the one application object.
#include "mv/mvapp.h"

wxIMPLEMENT_APP(VMvApp);
