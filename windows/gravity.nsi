; The Windows installer, in Ukrainian, with a Start-menu entry (and one for a
; projector) and an uninstaller that Add/Remove Programs lists. It installs
; for all users into Program Files when run with administrator rights, else
; for the current user alone (its programs folder and registry); /ALLUSERS
; and /CURRENTUSER choose. Exit codes (also of the silent /S):
;   0 installed        1 cancelled       2 failed (a file could not be written)
;   3 Windows older than 10, or 32-bit   4 the program is running
;   5 a newer version is installed (/ALLOWDOWNGRADE installs it anyway)
;   6 /ALLUSERS without administrator rights
; The folder's uninstall.exe (windows/uninstall.cpp) runs NSIS's uninstaller,
; remove.exe, in place and waits for it (NSIS's alone would return at once),
; then removes it and itself.
; scripts/package --windows passes:
;   VERSION   the program's version
;   VERSION4  the same in four numbers, as Windows wants it
;   SOURCE    the redistributable folder
;   WAITER    the uninstall.exe that runs the uninstaller and waits for it
;   FILES     an include file that deletes the folder's files again
;   SIZE_KB   the folder's size in KiB
;   ICON      the program's .ico
;   LANGDIR   the folder of the corrected Ukrainian language files
;   OUTFILE   the installer to write
;   SIGNER    (when signing) the script whose --sign FILE signs the
;             uninstaller and the installer as they are written
; A 64-bit installer for a 64-bit program, runnable where 32-bit programs are not (as Wine without wine32).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
; Administrators are asked to elevate; others install for themselves.
RequestExecutionLevel highest
; A file that cannot be written (the program running) fails the install.
AllowSkipFiles off

!ifdef SIGNER
  !uninstfinalize '"${SIGNER}" --sign "%1"' = 0
  !finalize '"${SIGNER}" --sign "%1"' = 0
!endif

!include MUI2.nsh
!include x64.nsh
!include WinVer.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh

!define APP_NAME "Лінійний алгоритм. Сила тяжіння."
!define PROJECTOR_NAME "${APP_NAME} (збільшено для проєктора)"
!define PUBLISHER "The gravity lesson authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\org.example.Gravity"

; NSIS's sentences end the name with a period of their own.
Name "Лінійний алгоритм. Сила тяжіння"
OutFile "${OUTFILE}"
BrandingText "${APP_NAME} ${VERSION}"

VIProductVersion "${VERSION4}"
VIAddVersionKey /LANG=1058 "ProductName" "${APP_NAME}"
VIAddVersionKey /LANG=1058 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1058 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1058 "FileDescription" "Встановлення програми «${APP_NAME}»"
VIAddVersionKey /LANG=1058 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1058 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT License"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\gravity.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGEEX "${LANGDIR}" "Ukrainian"

Var allUsers
Var oldDir

; Refuses with MESSAGE and exit CODE.
!macro Refuse CODE MESSAGE
  MessageBox MB_OK|MB_ICONSTOP "${MESSAGE}" /SD IDOK
  SetErrorLevel ${CODE}
  Quit
!macroend

; The program's file in DIR that the install would replace is in use.
!macro RefuseIfRunning DIR
  ${If} ${FileExists} "${DIR}\gravity.exe"
    ClearErrors
    FileOpen $0 "${DIR}\gravity.exe" a
    ${If} ${Errors}
      !insertmacro Refuse 4 "Програма «${APP_NAME}» зараз працює. Закрийте її і спробуйте ще раз."
    ${EndIf}
    FileClose $0
  ${EndIf}
!macroend

Function .onInit
  ; Qt 6 runs on 64-bit Windows 10 and later only.
  ${IfNot} ${RunningX64}
  ${OrIfNot} ${AtLeastWin10}
    !insertmacro Refuse 3 "Ця програма працює у 64-розрядній Windows 10 або новішій."
  ${EndIf}
  SetRegView 64

  ; All users with administrator rights, unless told otherwise.
  UserInfo::GetAccountType
  Pop $0
  ${GetParameters} $1
  ${If} $0 == "Admin"
    StrCpy $allUsers 1
  ${Else}
    StrCpy $allUsers 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $1 "/CURRENTUSER" $2
  ${IfNot} ${Errors}
    StrCpy $allUsers 0
  ${EndIf}
  ClearErrors
  ${GetOptions} $1 "/ALLUSERS" $2
  ${IfNot} ${Errors}
    ${If} $0 != "Admin"
      !insertmacro Refuse 6 "Для встановлення для всіх користувачів потрібні права адміністратора."
    ${EndIf}
    StrCpy $allUsers 1
  ${EndIf}
  ${If} $allUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}

  ; Where the installed version went, and which version it is.
  ReadRegStr $oldDir SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $oldDir != ""
  ${AndIf} $2 != ""
    ${VersionCompare} "${VERSION}" "$2" $3
    ClearErrors
    ${GetOptions} $1 "/ALLOWDOWNGRADE" $4
    ${If} $3 == 2
    ${AndIf} ${Errors}
      !insertmacro Refuse 5 "Уже встановлено новішу версію $2 програми «${APP_NAME}»."
    ${EndIf}
  ${EndIf}

  ; /D= wins; else the last install's folder; else the default.
  ${If} $INSTDIR == ""
    ${If} $oldDir != ""
      StrCpy $INSTDIR $oldDir
    ${ElseIf} $allUsers == 1
      StrCpy $INSTDIR "$PROGRAMFILES64\Gravity"
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\Gravity"
    ${EndIf}
  ${EndIf}
  !insertmacro RefuseIfRunning "$INSTDIR"
  ${If} $oldDir != ""
    !insertmacro RefuseIfRunning "$oldDir"
  ${EndIf}
FunctionEnd

Section
  ; The installed version's own uninstaller first, waited for, so that
  ; nothing of it is left, wherever it was.
  ${If} $oldDir != ""
  ${AndIf} ${FileExists} "$oldDir\uninstall.exe"
    ExecWait '"$oldDir\uninstall.exe" /S' $0
    ${If} $0 != 0
      !insertmacro Refuse 2 "Не вдалося видалити попередню версію з «$oldDir»."
    ${EndIf}
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${SOURCE}/*"
  File "/oname=uninstall.exe" "${WAITER}"
  WriteUninstaller "$INSTDIR\remove.exe"
  ; The shortcuts start the program in its folder.
  CreateShortcut "$SMPROGRAMS\${APP_NAME}.lnk" "$INSTDIR\gravity.exe" "" "$INSTDIR\gravity.exe" 0
  ; The Linux menu entry's projector action: enlarged 1.5 times.
  CreateShortcut "$SMPROGRAMS\${PROJECTOR_NAME}.lnk" "$INSTDIR\gravity.exe" "--projector" "$INSTDIR\gravity.exe" 0

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP_NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\gravity.exe"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  ; The context the install went to: its folder is under the user's profile
  ; only when installed for the current user.
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    SetShellVarContext current
  ${Else}
    SetShellVarContext all
  ${EndIf}
  !insertmacro RefuseIfRunning "$INSTDIR"
FunctionEnd

Section "Uninstall"
  ; Its window closes when done, so that whoever waits sees it end then.
  SetAutoClose true
  Delete "$SMPROGRAMS\${APP_NAME}.lnk"
  Delete "$SMPROGRAMS\${PROJECTOR_NAME}.lnk"
  ; Only what was installed: the folder may have been chosen with other files in it.
  !include "${FILES}"
  ; Run in place by uninstall.exe, which removes both once this has ended;
  ; run on its own, this runs from a copy of itself in the temporary folder.
  Delete "$INSTDIR\uninstall.exe"
  Delete "$INSTDIR\remove.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
