; qmx-monitor-<version>-setup.exe: puts the monitor into the folder of the
; mouse software that is installed already, in place of the mouse's own
; monitor, and writes an uninstaller that puts everything back.
;
; Switches (NSIS conventions; /D= comes last and is not quoted):
;   /S          silent: no window; messages go to the standard error
;   /D=<folder> the mouse software's folder (else: the running monitor's
;               folder, or the folder of a logon entry's program that holds
;               hiddriver.dll; else the interactive setup asks)
;   /FORCE      accept a folder without hiddriver.dll
;   /NOSTART    do not start the monitor at the end
; Exit codes: 0 done, 1 cancelled, 2 refused or failed (nothing changed).
;
; makensis -DVERSION=<x.y.z> -DMONITOR_EXE=<path> [-DQMXPROFILE_EXE=<path>]
;          -DLAN_DLL=<path> -DICON=<path> -DOUTFILE=<path> setup.nsi
Unicode true
ManifestSupportedOS all
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include x64.nsh
!include WinMessages.nsh

!include BothPrograms.nsh
!include Messages.nsh
!include RunningMonitor.nsh
!include LogonEntries.nsh
!include Elevation.nsh
!include ProgramFiles.nsh

!define PRODUCT "QMX Mouse Monitor"
!define PUBLISHER "the QMX Mouse Monitor developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\QmxMouseMonitor"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show
DirText "Setup puts the monitor into the folder of the mouse's own software, the one that holds hiddriver.dll."

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

Var Force
Var NoStart
Var ElevatedRun

Page directory SkipInElevatedRun "" CheckChosenFolder
Page instfiles
UninstPage uninstConfirm un.SkipInElevatedRun
UninstPage instfiles

; ---------------------------------------------------------------- Setup

; The folder of a logon entry's program that holds hiddriver.dll, into
; $INSTDIR; leaves $INSTDIR empty when none does.
!macro FOLDER_OF_LOGON_ENTRY root
  StrCpy $R5 0
  ${Do}
    ${If} $INSTDIR != ""
      ${ExitDo}
    ${EndIf}
    ClearErrors
    EnumRegValue $R6 ${root} "${RUN_KEY}" $R5
    ${If} ${Errors}
    ${OrIf} $R6 == ""
      ${ExitDo}
    ${EndIf}
    ReadRegStr $R7 ${root} "${RUN_KEY}" $R6
    Push $R7
    Call ProgramOfCommand
    Pop $R8
    ${GetParent} $R8 $R8
    ${If} $R8 != ""
    ${AndIf} ${FileExists} "$R8\hiddriver.dll"
      StrCpy $INSTDIR $R8
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${Loop}
!macroend

Function FindFolder
  Call RunningMonitorFolder
  Pop $INSTDIR
  ${If} $INSTDIR != ""
    ${Note} "Found the folder of the running monitor: $INSTDIR"
    Return
  ${EndIf}
  !insertmacro FOLDER_OF_LOGON_ENTRY HKCU
  !insertmacro FOLDER_OF_LOGON_ENTRY HKLM
  ${If} ${RunningX64}
    SetRegView 64
    !insertmacro FOLDER_OF_LOGON_ENTRY HKLM
    SetRegView 32
  ${EndIf}
  ${If} $INSTDIR != ""
    ${Note} "Found the folder of a logon entry's program: $INSTDIR"
  ${EndIf}
FunctionEnd

Function .onInit
  ${GetParameters} $0
  ${GetOptions} $0 "/FORCE" $1
  ${IfNot} ${Errors}
    StrCpy $Force 1
  ${EndIf}
  ${GetOptions} $0 "/NOSTART" $1
  ${IfNot} ${Errors}
    StrCpy $NoStart 1
  ${EndIf}
  ${GetOptions} $0 "${ELEVATED_SWITCH}" $1
  ${IfNot} ${Errors}
    StrCpy $ElevatedRun 1
  ${EndIf}
  ${If} $INSTDIR == ""
    Call FindFolder
  ${EndIf}
  ${If} ${Silent}
  ${AndIf} $INSTDIR == ""
    ${Fail} "Setup found no folder of the mouse software (no running monitor, no logon entry of a program beside hiddriver.dll): nothing was changed. Name it with /D=<folder>."
  ${EndIf}
FunctionEnd

Function SkipInElevatedRun
  ${If} $ElevatedRun == 1
    Abort
  ${EndIf}
FunctionEnd

Function CheckChosenFolder
  ${If} $Force != 1
  ${AndIfNot} ${FileExists} "$INSTDIR\hiddriver.dll"
    MessageBox MB_OK|MB_ICONEXCLAMATION "$INSTDIR holds no hiddriver.dll, so it is not the mouse software's folder. Choose the folder that holds it (or run setup with /FORCE)."
    Abort
  ${EndIf}
FunctionEnd

; The refusals, before anything changes.
Function CheckFolder
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    ${Fail} "The folder $INSTDIR does not exist: nothing was changed."
  ${EndIf}
  ${If} $Force != 1
  ${AndIfNot} ${FileExists} "$INSTDIR\hiddriver.dll"
    ${Fail} "$INSTDIR holds no hiddriver.dll, so it is not the mouse software's folder: nothing was changed. Name the folder that holds it with /D=<folder>, or give /FORCE."
  ${EndIf}
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} $0 != $INSTDIR
  ${AndIf} ${FileExists} "$0\${UNINSTALLER}"
    ${Fail} "The monitor is installed in $0 already: nothing was changed. Uninstall it there first (Apps & features), or run this setup with /D=$0."
  ${EndIf}
  !insertmacro CHECK_NO_BACKUP_IN_THE_WAY monitor.exe
!ifdef QMXPROFILE_EXE
  !insertmacro CHECK_NO_BACKUP_IN_THE_WAY qmxprofile.exe
!endif
FunctionEnd

Function RemoveStagedFiles
  Delete "$INSTDIR\monitor.exe${STAGED_SUFFIX}"
  Delete "$INSTDIR\qmxprofile.exe${STAGED_SUFFIX}"
  Delete "$INSTDIR\lan.dll${STAGED_SUFFIX}"
  Delete "$INSTDIR\${UNINSTALLER}${STAGED_SUFFIX}"
FunctionEnd

; The work in the folder: closing the running monitor, the programs, the
; uninstaller, and the mouse's own logon entry in HKLM.
Function InstallIntoFolder
  ${CloseRunningMonitorOrFail}

  InitPluginsDir
  SetOutPath $PLUGINSDIR
  File "/oname=monitor.exe" "${MONITOR_EXE}"
!ifdef QMXPROFILE_EXE
  File "/oname=qmxprofile.exe" "${QMXPROFILE_EXE}"
!endif
  File "/oname=lan.dll" "${LAN_DLL}"
  WriteUninstaller "$PLUGINSDIR\${UNINSTALLER}"
  SetOutPath $INSTDIR
  ; lan.dll only where there is none, or ours is there.
  Push lan.dll
  Call WrittenBySetup
  Pop $R0
  ${IfNot} ${FileExists} "$INSTDIR\lan.dll"
    StrCpy $R0 1
  ${EndIf}

  ClearErrors
  !insertmacro STAGE_FILE monitor.exe
!ifdef QMXPROFILE_EXE
  !insertmacro STAGE_FILE qmxprofile.exe
!endif
  ${If} $R0 = 1
    !insertmacro STAGE_FILE lan.dll
  ${EndIf}
  !insertmacro STAGE_FILE ${UNINSTALLER}
  ${If} ${Errors}
    Call RemoveStagedFiles
    ${Fail} "Setup could not write its files into $INSTDIR: nothing was changed."
  ${EndIf}

  StrCpy $R9 0
  !insertmacro PUT_STAGED_FILE_IN_PLACE monitor.exe
!ifdef QMXPROFILE_EXE
  !insertmacro PUT_STAGED_FILE_IN_PLACE qmxprofile.exe
!endif
  ${If} $R0 = 1
    !insertmacro PUT_STAGED_FILE_IN_PLACE lan.dll
  ${EndIf}
  !insertmacro PUT_STAGED_FILE_IN_PLACE ${UNINSTALLER}
  ${If} $R9 = 1
    !insertmacro UNDO_STAGED_FILE monitor.exe
!ifdef QMXPROFILE_EXE
    !insertmacro UNDO_STAGED_FILE qmxprofile.exe
!endif
    ${If} $R0 = 1
      !insertmacro UNDO_STAGED_FILE lan.dll
    ${EndIf}
    !insertmacro UNDO_STAGED_FILE ${UNINSTALLER}
    ${Fail} "Setup could not put its files in place in $INSTDIR: it put back what it had moved, and nothing was changed."
  ${EndIf}

  !insertmacro COMMIT_STAGED_FILE monitor.exe
!ifdef QMXPROFILE_EXE
  !insertmacro COMMIT_STAGED_FILE qmxprofile.exe
!endif
  ${If} $R0 = 1
    !insertmacro COMMIT_STAGED_FILE lan.dll
  ${Else}
    ${Note} "Kept the mouse software's lan.dll (the tray texts in your language)"
  ${EndIf}
  !insertmacro COMMIT_STAGED_FILE ${UNINSTALLER}

  !insertmacro TAKE_OVER_LOGON_ENTRIES HKLM
  ${If} ${RunningX64}
    SetRegView 64
    !insertmacro TAKE_OVER_LOGON_ENTRIES HKLM
    SetRegView 32
  ${EndIf}
FunctionEnd

; The size in KB of the files setup wrote, for Apps & features.
Function InstalledSizeKB
  Push $0
  Push $1
  Push $2
  StrCpy $2 0
  ${GetSize} "$INSTDIR" "/M=monitor.exe /S=0B /G=0" $0 $1 $1
  IntOp $2 $2 + $0
  ${GetSize} "$INSTDIR" "/M=qmxprofile.exe /S=0B /G=0" $0 $1 $1
  IntOp $2 $2 + $0
  ${GetSize} "$INSTDIR" "/M=${UNINSTALLER} /S=0B /G=0" $0 $1 $1
  IntOp $2 $2 + $0
  IntOp $2 $2 + 1023
  IntOp $2 $2 / 1024
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The work for the user who ran setup: the logon entries and Apps & features.
Function RegisterForUser
  !insertmacro TAKE_OVER_LOGON_ENTRIES HKCU
  WriteRegStr HKCU "${RUN_KEY}" "${OUR_RUN_VALUE}" '"$INSTDIR\monitor.exe"'
  ${Note} "Added the logon entry $\"${OUR_RUN_VALUE}$\": $\"$INSTDIR\monitor.exe$\""

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\monitor.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  Call InstalledSizeKB
  Pop $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
FunctionEnd

; Starts the monitor with the user's own rights. When setup itself was
; started with administrator rights, its children would have them too, so
; the shell (Explorer, which runs with the user's own rights) starts it.
Function StartMonitor
  Call RunsElevated
  Pop $0
  ClearErrors
  ${If} $0 = 1
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\monitor.exe"'
  ${Else}
    Exec '"$INSTDIR\monitor.exe"'
  ${EndIf}
  ${If} ${Errors}
    ${Warn} "Setup could not start $INSTDIR\monitor.exe: it starts at your next logon."
  ${Else}
    ${Note} "Started $INSTDIR\monitor.exe"
  ${EndIf}
FunctionEnd

; The switches of this run for the elevated one, /D= last.
Function ElevatedRunParameters
  Push $0
  StrCpy $0 ""
  ${If} ${Silent}
    StrCpy $0 "/S "
  ${EndIf}
  ${If} $Force == 1
    StrCpy $0 "$0/FORCE "
  ${EndIf}
  ${If} $NoStart == 1
    StrCpy $0 "$0/NOSTART "
  ${EndIf}
  StrCpy $0 "$0${ELEVATED_SWITCH} /D=$INSTDIR"
  Exch $0
FunctionEnd

Section "Monitor"
  Call CheckFolder
  ${If} $ElevatedRun == 1
    ; The first run waits for this one and goes on itself.
    SetAutoClose true
    Call FolderWritable
    Pop $0
    ${If} $0 = 0
      ${Fail} "The folder $INSTDIR is not writable even with administrator rights: nothing was changed."
    ${EndIf}
    Call InstallIntoFolder
    Return
  ${EndIf}

  Call FolderWritable
  Pop $0
  ${If} $0 = 1
    Call InstallIntoFolder
  ${Else}
    Call ElevatedRunParameters
    Call RunElevated
    Pop $0
    ${If} $0 <> 0
      ${Fail} "Setup with administrator rights did not complete (exit code $0): the folder $INSTDIR was not changed by this run."
    ${EndIf}
  ${EndIf}
  Call RegisterForUser

  ${If} $NoStart != 1
    Call StartMonitor
  ${EndIf}
SectionEnd

; ------------------------------------------------------------ Uninstaller
!define /redef __SETUP_PREFIX "un."

Function un.onInit
  ${GetParameters} $0
  ${GetOptions} $0 "${ELEVATED_SWITCH}" $1
  ${IfNot} ${Errors}
    StrCpy $ElevatedRun 1
  ${EndIf}
FunctionEnd

Function un.SkipInElevatedRun
  ${If} $ElevatedRun == 1
    Abort
  ${EndIf}
FunctionEnd

Function un.RemoveFromFolder
  ${CloseRunningMonitorOrFail}
  !insertmacro REMOVE_WRITTEN_FILE monitor.exe
  !insertmacro REMOVE_WRITTEN_FILE qmxprofile.exe
  !insertmacro REMOVE_WRITTEN_FILE lan.dll
  Delete "$INSTDIR\${RECORD_FILE}"
  Delete "$INSTDIR\${UNINSTALLER}"
  !insertmacro RESTORE_LOGON_ENTRIES HKLM
  ${If} ${RunningX64}
    SetRegView 64
    !insertmacro RESTORE_LOGON_ENTRIES HKLM
    SetRegView 32
  ${EndIf}
FunctionEnd

Function un.UnregisterForUser
  DeleteRegValue HKCU "${RUN_KEY}" "${OUR_RUN_VALUE}"
  !insertmacro RESTORE_LOGON_ENTRIES HKCU
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
FunctionEnd

Section "Uninstall"
  Call un.FolderWritable
  Pop $0
  ${If} $ElevatedRun == 1
    SetAutoClose true
    ${If} $0 = 0
      ${Fail} "The folder $INSTDIR is not writable even with administrator rights: nothing was changed."
    ${EndIf}
    Call un.RemoveFromFolder
    Return
  ${EndIf}

  ${If} $0 = 1
    Call un.RemoveFromFolder
  ${Else}
    StrCpy $0 "${ELEVATED_SWITCH} _?=$INSTDIR"
    ${If} ${Silent}
      StrCpy $0 "/S $0"
    ${EndIf}
    Push $0
    Call un.RunElevated
    Pop $0
    ${If} $0 <> 0
      ${Fail} "The uninstaller with administrator rights did not complete (exit code $0): nothing more was changed."
    ${EndIf}
  ${EndIf}
  Call un.UnregisterForUser
SectionEnd
