; The same job as installer.exe, the way an NSIS user would write it: one page
; with a directory field per player, then the plug-in written into each.
;
;   makensis -DPAYLOAD=FILE -DOUTFILE=EXE [-DUNCOMPRESSED] plugin.nsi
;
; The one payload file is named three times; makensis stores identical data
; once (its datablock optimiser), as the installer's one slot serves all three.

!include nsDialogs.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!ifdef UNCOMPRESSED
SetCompress off
!endif

Name "Bench Plug-in"
OutFile "${OUTFILE}"
RequestExecutionLevel user
; Themed and DPI-aware, as NSIS installers are made today and as the
; installer's manifest makes it: both then load Common Controls 6.
XPStyle on
ManifestDPIAware true
ShowInstDetails nevershow

Var Dialog
Var FieldWinamp2
Var FieldWinamp3
Var FieldXMPlay
Var DirWinamp2
Var DirWinamp3
Var DirXMPlay

Page custom PlayersPage PlayersLeave
Page instfiles

; The folders come from the registry, as the installer finds them, or
; default to folders under Program Files.
Function FromRegistry
  Exch $1 ; value name
  Exch
  Exch $0 ; key
  ClearErrors
  ReadRegStr $0 HKLM $0 $1
  ${If} ${Errors}
    StrCpy $0 ""
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

Function .onInit
  Push "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp"
  Push "UninstallString"
  Call FromRegistry
  Pop $DirWinamp2
  ${If} $DirWinamp2 == ""
    StrCpy $DirWinamp2 "$PROGRAMFILES\Winamp"
  ${Else}
    ${GetParent} $DirWinamp2 $DirWinamp2
  ${EndIf}
  Push "Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp3"
  Push "UninstallString"
  Call FromRegistry
  Pop $DirWinamp3
  ${If} $DirWinamp3 == ""
    StrCpy $DirWinamp3 "$PROGRAMFILES\Winamp3"
  ${Else}
    ${GetParent} $DirWinamp3 $DirWinamp3
  ${EndIf}
  Push "Software\Classes\XMPlay\DefaultIcon"
  Push ""
  Call FromRegistry
  Pop $DirXMPlay
  ${If} $DirXMPlay == ""
    StrCpy $DirXMPlay "$PROGRAMFILES\XMPlay"
  ${Else}
    ${GetParent} $DirXMPlay $DirXMPlay
  ${EndIf}
FunctionEnd

Function PlayersPage
  nsDialogs::Create 1018
  Pop $Dialog
  ${If} $Dialog == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 24u "Choose the players to install the plug-in for."
  Pop $0
  ${NSD_CreateLabel} 0 28u 100% 10u "Install for Winamp 2 or 5:"
  Pop $0
  ${NSD_CreateDirRequest} 0 40u 78% 12u "$DirWinamp2"
  Pop $FieldWinamp2
  ${NSD_CreateBrowseButton} 80% 40u 20% 12u "Browse..."
  Pop $0
  ${NSD_OnClick} $0 BrowseWinamp2
  ${NSD_CreateLabel} 0 58u 100% 10u "Install for Winamp 3:"
  Pop $0
  ${NSD_CreateDirRequest} 0 70u 78% 12u "$DirWinamp3"
  Pop $FieldWinamp3
  ${NSD_CreateBrowseButton} 80% 70u 20% 12u "Browse..."
  Pop $0
  ${NSD_OnClick} $0 BrowseWinamp3
  ${NSD_CreateLabel} 0 88u 100% 10u "Install for XMPlay 3.3 or higher:"
  Pop $0
  ${NSD_CreateDirRequest} 0 100u 78% 12u "$DirXMPlay"
  Pop $FieldXMPlay
  ${NSD_CreateBrowseButton} 80% 100u 20% 12u "Browse..."
  Pop $0
  ${NSD_OnClick} $0 BrowseXMPlay
  nsDialogs::Show
FunctionEnd

Function PlayersLeave
  ${NSD_GetText} $FieldWinamp2 $DirWinamp2
  ${NSD_GetText} $FieldWinamp3 $DirWinamp3
  ${NSD_GetText} $FieldXMPlay $DirXMPlay
FunctionEnd

!macro BrowseFor FIELD TITLE
  ${NSD_GetText} ${FIELD} $1
  nsDialogs::SelectFolderDialog "${TITLE}" $1
  Pop $1
  ${If} $1 != error
    ${NSD_SetText} ${FIELD} $1
  ${EndIf}
!macroend

Function BrowseWinamp2
  Pop $0
  !insertmacro BrowseFor $FieldWinamp2 "Select Winamp 2 directory"
FunctionEnd

Function BrowseWinamp3
  Pop $0
  !insertmacro BrowseFor $FieldWinamp3 "Select Winamp 3 directory"
FunctionEnd

Function BrowseXMPlay
  Pop $0
  !insertmacro BrowseFor $FieldXMPlay "Select XMPlay directory"
FunctionEnd

Section
  SetOutPath "$DirWinamp2\Plugins"
  File "/oname=in_bench.dll" "${PAYLOAD}"
  SetOutPath "$DirWinamp3\Wacs"
  File "/oname=cnv_bench.wac" "${PAYLOAD}"
  SetOutPath "$DirXMPlay"
  File "/oname=xmp-bench.dll" "${PAYLOAD}"
SectionEnd
