#pragma once

// VFileName and the file-system functions over names live in the base library,
// because the application folders there are made of them.
#include "baselib/filename.h"
