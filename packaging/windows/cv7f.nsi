; The installer of the Corvane 7 configuration tool for Windows, made by scripts/windows.sh:
;   makensis -DVERSION=1.0.1 -DSOURCE=<portable folder> -DOUTFILE=<setup.exe> cv7f.nsi
; It installs for all users (Program Files, with the administrator's rights) or for the user
; alone (the user's own programs folder), as the user chooses; adds the Start-menu entry; opens
; .INI files with the program only where the user ticks it; and its uninstaller removes the
; program's own files only: settings files, backups and logs the user made stay where they are.
; The program is 64-bit only, and so is its installer.
Target amd64-unicode
ManifestDPIAware true

!define PRODUCT "Corvane 7 設定ソフト"
!define COMPANY "Corvane"
!define REGKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\jp.corvane.cv7f"
!define PROGID "jp.corvane.cv7f.settings"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Corvane\cv7f"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${REGKEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${REGKEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
SetCompressor /SOLID lzma

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "このソフトは 64 ビット版の Windows が必要です。"
    Abort
  ${EndIf}
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\cv7f.exe"
  WriteRegStr SHCTX "${REGKEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${REGKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${REGKEY}" "Publisher" "${COMPANY}"
  WriteRegStr SHCTX "${REGKEY}" "DisplayIcon" "$INSTDIR\cv7f.exe"
  WriteRegStr SHCTX "${REGKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${REGKEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegDWORD SHCTX "${REGKEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${REGKEY}" "NoRepair" 1
SectionEnd

; Not ticked unless the user ticks it: .INI files are opened by other programs as well.
Section /o "設定ファイル (.INI) をこのソフトで開く" SecAssociate
  WriteRegStr SHCTX "Software\Classes\${PROGID}" "" "Corvane 7 設定ファイル"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\cv7f.exe,0"
  WriteRegStr SHCTX "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\cv7f.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\.INI\OpenWithProgids" "${PROGID}" ""
  WriteRegStr SHCTX "${REGKEY}" "Associated" "1"
SectionEnd

Section "Uninstall"
  ; The program's own files, by name; whatever else is in the folder is the user's and stays.
  Delete "$INSTDIR\cv7f.exe"
  Delete "$INSTDIR\cv7f-tool.exe"
  Delete "$INSTDIR\DEFAULT.CFG"
  Delete "$INSTDIR\Step1.bmp"
  Delete "$INSTDIR\Step2.bmp"
  Delete "$INSTDIR\Step3.bmp"
  Delete "$INSTDIR\Qt6Core.dll"
  Delete "$INSTDIR\Qt6Gui.dll"
  Delete "$INSTDIR\Qt6Widgets.dll"
  Delete "$INSTDIR\Qt6PrintSupport.dll"
  Delete "$INSTDIR\libgcc_s_seh-1.dll"
  Delete "$INSTDIR\libstdc++-6.dll"
  Delete "$INSTDIR\libwinpthread-1.dll"
  Delete "$INSTDIR\COPYRIGHT.txt"
  Delete "$INSTDIR\platforms\qwindows.dll"
  Delete "$INSTDIR\styles\qwindowsvistastyle.dll"
  Delete "$INSTDIR\translations\qtbase_ja.qm"
  Delete "$INSTDIR\fonts\ipaexg.ttf"
  Delete "$INSTDIR\fonts\IPAexGothic-LICENSE.txt"
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR\translations"
  RMDir "$INSTDIR\fonts"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ReadRegStr $0 SHCTX "${REGKEY}" "Associated"
  ${If} $0 == "1"
    DeleteRegValue SHCTX "Software\Classes\.INI\OpenWithProgids" "${PROGID}"
    DeleteRegKey SHCTX "Software\Classes\${PROGID}"
  ${EndIf}
  DeleteRegKey SHCTX "${REGKEY}"
SectionEnd

LangString DESC_Program ${LANG_JAPANESE} "設定ソフト本体と、コマンドラインの cv7f-tool です。"
LangString DESC_Associate ${LANG_JAPANESE} "エクスプローラーで .INI ファイルを開くときの候補にこのソフトを加えます。"
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} $(DESC_Program)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAssociate} $(DESC_Associate)
!insertmacro MUI_FUNCTION_DESCRIPTION_END
