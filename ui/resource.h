// Resource and control identifiers, shared by the resource script and the code.
#pragma once

#define IDD_INSTALLER_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_CHECK_WINAMP2 1000
#define IDC_CHECK_WINAMP3 1001
#define IDC_CHECK_XMPLAY 1002
#define IDC_EDIT_WINAMP2 1003
#define IDC_EDIT_WINAMP3 1004
#define IDC_EDIT_XMPLAY 1005
#define IDC_BROWSE_WINAMP2 1006
#define IDC_BROWSE_WINAMP3 1007
#define IDC_BROWSE_XMPLAY 1008
#define IDC_INTRO 1009
