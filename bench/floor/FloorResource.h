// Identifiers of the floor program's dialog.
#pragma once

#define IDD_FLOOR 100
#define IDC_FLOOR_EDIT1 1001
#define IDC_FLOOR_EDIT2 1002
#define IDC_FLOOR_EDIT3 1003
