// The dialog framework: application object, dialogs, controls, message maps.
#pragma once

#include "CString.h"
#include "Dialog.h"
#include "MessageMap.h"
#include "WinApp.h"
#include "Wnd.h"
