// The installer's one dialog: a row per player (check box, directory field,
// Browse button), Cancel and Install.
#pragma once

#include "framework/Framework.h"
#include "resource.h"

#include <cstdint>

class CInstallerDlg : public CDialog {
public:
    explicit CInstallerDlg(CWnd* parent = nullptr);
    ~CInstallerDlg() override = default;

    // Handed over by start-up before DoModal.
    bool m_bWin9x;                      // the 9x build and file names
    CString m_strTitle;                 // the plug-in's display title
    CString m_strBaseName;              // the plug-in's base name, lower case
    const std::uint8_t* m_pPayload;     // the selected build, inside the program's constant data
    std::uint32_t m_cbPayload;          // its length in bytes

    static const MessageMap messageMap;
    static const MessageMapEntry messageEntries[];

protected:
    const MessageMap* GetMessageMap() const override { return &messageMap; }
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    HICON m_hIcon;
    CStatic m_stIntro;
    CButton m_chkWinamp2;
    CButton m_chkWinamp3;
    CButton m_chkXMPlay;
    CEdit m_editWinamp2;
    CEdit m_editWinamp3;
    CEdit m_editXMPlay;
    CButton m_btnInstall;
    CButton m_btnBrowseWinamp2;
    CButton m_btnBrowseWinamp3;
    CButton m_btnBrowseXMPlay;
};
