; The Windows installer: for the user who runs it, without administrator rights. Puts the
; program and its sample show into the user's programs folder, writes the sample show's
; index for the folder it was installed to, adds a Start-menu entry, opens .vtm files
; with the program for this user, and registers an uninstaller that removes all of it.
; makensis -DPACKAGE=<folder with Vistrama.exe and samples> -DSAMPLES=<folder of
;          make_sample_show.py's installer files> -DVERSION=<version> -DOUTFILE=<installer>
;          vistrama_setup.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include LogicLib.nsh
!include "${SAMPLES}/sample_files.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrama"
!define CLASSES "Software\Classes"
!define TYPE "VistramaIndexFile"
!define SHCNE_ASSOCCHANGED 0x08000000

Name "Vistrama"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Vistrama"
ShowInstDetails nevershow
ShowUninstDetails nevershow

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

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vistrama.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Vistrama.lnk"
  !insertmacro RemoveFileType HKCU "${CLASSES}\"
  !insertmacro RemoveFileType HKCR ""
  System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\Vistrama.exe"
  Delete "$INSTDIR\Index.vtm"
  !insertmacro DeleteSamples
  RMDir "$INSTDIR\samples"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
