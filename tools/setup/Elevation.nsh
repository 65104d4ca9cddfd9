; Setup runs with the user's own rights. Only where the folder is not
; writable for the user (as under Program Files) does it start itself again
; with administrator rights (the runas verb, which asks through UAC) for the
; work in the folder; the work for the user (logon entry, Apps & features,
; starting the monitor) stays with the first, unelevated run, so that it goes
; to the user who ran setup even when another account's password elevated it.

; The switch that marks the elevated run: it does the folder's part only.
!define ELEVATED_SWITCH "/ELEVATED"

; SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC: wait for the run, and read
; its exit code.
!define /math RUNAS_MASK 0x40 | 0x100
!define TOKEN_QUERY 0x8
!define TOKEN_ELEVATION 20

!macro DEFINE_ELEVATION_FUNCTIONS prefix
; 1 when a new file can be made in $INSTDIR, else 0. The probe file is
; removed at once.
Function ${prefix}FolderWritable
  Push $0
  Push $1
  StrCpy $1 "$INSTDIR\qmx-monitor-write-probe.tmp"
  ClearErrors
  FileOpen $0 $1 w
  ${If} ${Errors}
    StrCpy $0 0
  ${Else}
    FileClose $0
    Delete $1
    StrCpy $0 1
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; Starts "$EXEPATH" <parameters on the stack> with the runas verb and waits
; for it. Pushes its exit code, or -1 when it could not be started (UAC
; refused, say).
Function ${prefix}RunElevated
  Exch $0 ; the parameters
  Push $1
  Push $2
  Push $3
  ${Note} "The folder $INSTDIR is not writable with your rights: starting again with administrator rights: $\"$EXEPATH$\" $0"
  System::Call '*(i 60, i ${RUNAS_MASK}, p $HWNDPARENT, w "runas", w "$EXEPATH", w r0, p 0, i ${SW_SHOWNORMAL}, p 0, p 0, p 0, p 0, i 0, p 0, p 0) p .r1'
  System::Call 'shell32::ShellExecuteExW(p r1) i .r2'
  StrCpy $0 -1
  ${If} $2 <> 0
    System::Call '*$1(i, i, p, p, p, p, p, i, p, p, p, p, i, p, p .r3)'
    ${If} $3 <> 0
      System::Call 'kernel32::WaitForSingleObject(p r3, i -1)'
      System::Call 'kernel32::GetExitCodeProcess(p r3, *i .r0)'
      System::Call 'kernel32::CloseHandle(p r3)'
    ${EndIf}
  ${EndIf}
  System::Free $1
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro FOR_SETUP_AND_UNINSTALLER DEFINE_ELEVATION_FUNCTIONS

; Setup only.
; 1 when this process runs with an elevated (administrator) token.
Function RunsElevated
  Push $0
  Push $1
  Push $2
  StrCpy $2 0
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  System::Call 'advapi32::OpenProcessToken(p r0, i ${TOKEN_QUERY}, *p .r1) i .r0'
  ${If} $0 <> 0
    System::Call 'advapi32::GetTokenInformation(p r1, i ${TOKEN_ELEVATION}, *i .r2, i 4, *i .r0) i .r0'
    ${If} $0 = 0
      StrCpy $2 0
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

