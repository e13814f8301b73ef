; The Windows installer: for the user who runs it, without administrator rights. Puts the
; program and its sample show into the user's programs folder, writes the sample show's
; index for the folder it was installed to, adds a Start-menu entry, opens .vtm files
; with the program for this user, and registers an uninstaller that removes all of it.
; Its pages and messages are Traditional Chinese, as the program's are.
; makensis -DPACKAGE=<folder with Vistrama.exe, samples, COPYING.txt and NOTICES.txt>
;          -DSAMPLES=<folder of make_sample_show.py's installer files> -DICON=<icon>
;          -DVERSION=<version> -DVERSION4=<the version in four numbers>
;          -DOUTFILE=<installer> vistrama_setup.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${SAMPLES}/sample_files.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrama"
!define CLASSES "Software\Classes"
!define TYPE "VistramaIndexFile"
!define SHCNE_ASSOCCHANGED 0x08000000
; The program's single-instance mutex: while it exists, a show is running.
!define SHOW_MUTEX "Local\Vistrama.SingleInstance"
!define PUBLISHER "Vistrama developers"

Name "Vistrama"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vistrama"
; A second run offers the folder of the first, so that it updates that copy.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
; A file that cannot be written stops the install: no skipping it to report success.
AllowSkipFiles off

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
; The licence grants rights and asks nothing of a user: reading on is enough.
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Vistrama 是自由軟體，依 GNU 通用公共授權條款第 3 版（或您選擇的更新版本）發布。"
!insertmacro MUI_PAGE_LICENSE "${PACKAGE}/COPYING.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vistrama.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "TradChinese"

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=${LANG_TRADCHINESE} "ProductName" "Vistrama"
VIAddVersionKey /LANG=${LANG_TRADCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_TRADCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_TRADCHINESE} "FileDescription" "Vistrama 安裝程式"
VIAddVersionKey /LANG=${LANG_TRADCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_TRADCHINESE} "LegalCopyright" "Copyright 2026 the Vistrama developers, GPL-3.0-or-later"

; A running show holds Vistrama.exe open: nothing can replace or remove it, and the show
; would fail once its folder changed. The user is asked to end it first; a silent run
; cannot ask, and fails without changing anything.
!macro WaitForShowToEnd UN
Function ${UN}WaitForShowToEnd
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${SHOW_MUTEX}") p .r0'
    ${If} $0 = 0
      ${ExitDo}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
      "Vistrama 正在放映。請先結束放映（按 Esc），再按「重試」。" /SD IDCANCEL IDRETRY retry
    SetErrorLevel 3
    Quit
    retry:
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForShowToEnd ""
!insertmacro WaitForShowToEnd "un."

Function .onInit
  Call WaitForShowToEnd
FunctionEnd

Function un.onInit
  Call un.WaitForShowToEnd
FunctionEnd

!macro WriteFileType ROOT PREFIX
  WriteRegStr ${ROOT} "${PREFIX}.vtm" "" "${TYPE}"
  WriteRegStr ${ROOT} "${PREFIX}${TYPE}" "" "Vistrama索引檔"
  WriteRegBin ${ROOT} "${PREFIX}${TYPE}" "EditFlags" 00000000
  WriteRegStr ${ROOT} "${PREFIX}${TYPE}\shell\open\command" "" '"$INSTDIR\Vistrama.exe" "%1"'
  WriteRegStr ${ROOT} "${PREFIX}${TYPE}\DefaultIcon" "" "$INSTDIR\Vistrama.exe,0"
!macroend

; Removes the file type from ROOT where it still opens this copy of the program.
!macro RemoveFileType ROOT PREFIX
  ReadRegStr $0 ${ROOT} "${PREFIX}${TYPE}\shell\open\command" ""
  ${If} $0 == '"$INSTDIR\Vistrama.exe" "%1"'
    DeleteRegKey ${ROOT} "${PREFIX}${TYPE}"
    ReadRegStr $0 ${ROOT} "${PREFIX}.vtm" ""
    ${If} $0 == "${TYPE}"
      DeleteRegKey ${ROOT} "${PREFIX}.vtm"
    ${EndIf}
  ${EndIf}
!macroend

; Writes $R0 to the open file $R1 as UTF-8, the encoding in which the show reads every
; name and caption as written, whatever the system's code page.
Function WriteUtf8
  System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p 0, i 0, p 0, p 0) i .r8'
  ${If} $8 > 1
    System::Alloc $8
    Pop $9
    System::Call 'kernel32::WideCharToMultiByte(i 65001, i 0, w R0, i -1, p r9, i r8, p 0, p 0)'
    IntOp $8 $8 - 1
    System::Call 'kernel32::WriteFile(p R1, p r9, i r8, *i .r7, p 0) i .r6'
    System::Free $9
    ${If} $6 == 0
    ${OrIf} $7 != $8
      SetErrors
    ${EndIf}
  ${EndIf}
FunctionEnd

; The sample show's index: its folder is the installed samples folder, named through
; the drive prefix (in quotes, so that a comma in a user's name is no field end).
Function WriteSampleIndex
  ClearErrors
  FileOpen $R1 "$INSTDIR\Index.vtm.new" w
  ${If} ${Errors}
    Abort "Cannot write $INSTDIR\Index.vtm.new"
  ${EndIf}
  StrCpy $R0 'True,4,True,1,"$INSTDIR"$\r$\n\samples,"範例展示 Sample show"$\r$\n'
  Call WriteUtf8
  ${If} ${Errors}
    FileClose $R1
    Delete "$INSTDIR\Index.vtm.new"
    Abort "Cannot write $INSTDIR\Index.vtm.new"
  ${EndIf}
  StrCpy $R4 ""
  FileOpen $R2 "$PLUGINSDIR\records.vtm" r
  ${If} ${Errors}
    StrCpy $R4 "unwritten"
  ${EndIf}
  ; Testing the error flag clears it: the loop ends on the test that finds it set.
  ${DoWhile} $R4 == ""
    FileReadByte $R2 $R3
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    FileWriteByte $R1 $R3
    ${If} ${Errors}
      StrCpy $R4 "unwritten"
    ${EndIf}
  ${Loop}
  FileClose $R2
  ClearErrors
  System::Call 'kernel32::FlushFileBuffers(p R1) i .r6'
  FileClose $R1
  ${If} $6 == 0
  ${OrIf} $R4 != ""
    Delete "$INSTDIR\Index.vtm.new"
    Abort "Cannot write $INSTDIR\Index.vtm"
  ${EndIf}
  ; MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH: the old index stays until the new
  ; one is whole.
  System::Call 'kernel32::MoveFileExW(w "$INSTDIR\Index.vtm.new", w "$INSTDIR\Index.vtm", i 9) i .r6'
  ${If} $6 == 0
    Delete "$INSTDIR\Index.vtm.new"
    Abort "Cannot replace $INSTDIR\Index.vtm"
  ${EndIf}
FunctionEnd

Section
  SetShellVarContext current
  InitPluginsDir
  SetOutPath "$INSTDIR"
  File "${PACKAGE}/Vistrama.exe"
  File "${PACKAGE}/COPYING.txt"
  File "${PACKAGE}/NOTICES.txt"
  SetOutPath "$INSTDIR\samples"
  File "${PACKAGE}/samples/*.*"
  SetOutPath "$INSTDIR"
  File "/oname=$PLUGINSDIR\records.vtm" "${SAMPLES}/records.vtm"
  Call WriteSampleIndex
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Vistrama.lnk" "$INSTDIR\Vistrama.exe" "" "$INSTDIR\Vistrama.exe" 0

  ; The same keys and values that the program writes on its first start, in the user's
  ; own classes: the installed program opens .vtm files for this user. Where the classes
  ; root does not show the user's classes (Wine), it gets them too, for the shell.
  !insertmacro WriteFileType HKCU "${CLASSES}\"
  ReadRegStr $0 HKCR "${TYPE}\shell\open\command" ""
  ${If} $0 != '"$INSTDIR\Vistrama.exe" "%1"'
    !insertmacro WriteFileType HKCR ""
  ${EndIf}
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vistrama"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vistrama.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The program goes first: while it cannot be removed, nothing else is, and the uninstall
; fails. The entry and the shortcut belong to the copy installed last, so an older copy
; in another folder leaves them to it, as it leaves a file type that opens another copy.
Section "Uninstall"
  SetShellVarContext current
  Delete "$INSTDIR\Vistrama.exe"
  ${If} ${FileExists} "$INSTDIR\Vistrama.exe"
    SetErrorLevel 3
    MessageBox MB_OK|MB_ICONSTOP "無法移除 $INSTDIR\Vistrama.exe：它正在使用中。請結束 Vistrama 後再解除安裝。" /SD IDOK
    Abort
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
    Delete "$SMPROGRAMS\Vistrama.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${EndIf}
  !insertmacro RemoveFileType HKCU "${CLASSES}\"
  !insertmacro RemoveFileType HKCR ""
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\NOTICES.txt"
  Delete "$INSTDIR\Index.vtm"
  !insertmacro DeleteSamples
  RMDir "$INSTDIR\samples"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
