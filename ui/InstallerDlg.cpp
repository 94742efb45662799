#include "InstallerDlg.h"

namespace {

constexpr const char IntroFormat[] =
    "This installer will add %s to the plugin directory for the players specified below.\n\n"
    "Please make sure all of the players are closed before attempting to install.";

}  // namespace

const MessageMapEntry CInstallerDlg::messageEntries[] = {
    EndOfMessageMap(),
};

const MessageMap CInstallerDlg::messageMap = {&CDialog::messageMap, CInstallerDlg::messageEntries};

CInstallerDlg::CInstallerDlg(CWnd* parent)
    : CDialog(IDD_INSTALLER_DIALOG, parent),
      m_bWin9x(false),
      m_pPayload(nullptr),
      m_cbPayload(0),
      m_hIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)) {}

void CInstallerDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_INTRO, m_stIntro);
    DDX_Control(pDX, IDC_CHECK_WINAMP2, m_chkWinamp2);
    DDX_Control(pDX, IDC_CHECK_WINAMP3, m_chkWinamp3);
    DDX_Control(pDX, IDC_CHECK_XMPLAY, m_chkXMPlay);
    DDX_Control(pDX, IDC_EDIT_WINAMP2, m_editWinamp2);
    DDX_Control(pDX, IDC_EDIT_WINAMP3, m_editWinamp3);
    DDX_Control(pDX, IDC_EDIT_XMPLAY, m_editXMPlay);
    DDX_Control(pDX, IDOK, m_btnInstall);
    DDX_Control(pDX, IDC_BROWSE_WINAMP2, m_btnBrowseWinamp2);
    DDX_Control(pDX, IDC_BROWSE_WINAMP3, m_btnBrowseWinamp3);
    DDX_Control(pDX, IDC_BROWSE_XMPLAY, m_btnBrowseXMPlay);
}

BOOL CInstallerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CString intro;
    intro.Format(IntroFormat, m_strTitle.GetString());
    m_stIntro.SetWindowText(intro);
    SetWindowText(m_strTitle);
    return TRUE;
}
