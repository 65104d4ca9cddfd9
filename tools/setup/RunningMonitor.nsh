; The monitor that runs now, ours or the mouse software's own: its window, the
; folder it was started from, and closing it the way its tray menu does.

!define MONITOR_TITLE "QMX Driver Monitor"
!define INSTANCE_MUTEX "Quillmarch_7214_Gaming_Mouse_Normal_Monitor"
; How long a monitor may take to end after WM_CLOSE.
!define CLOSE_BOUND_MS 20000

!define SYNCHRONIZE 0x00100000
!define PROCESS_QUERY_LIMITED_INFORMATION 0x1000

!macro DEFINE_RUNNING_MONITOR_FUNCTIONS prefix
; 1 while some monitor holds the single-instance mutex, else 0.
Function ${prefix}InstanceMutexHeld
  Push $0
  System::Call 'kernel32::OpenMutexW(i ${SYNCHRONIZE}, i 0, w "${INSTANCE_MUTEX}") p .r0'
  ${If} $0 <> 0
    System::Call 'kernel32::CloseHandle(p r0)'
    StrCpy $0 1
  ${EndIf}
  Exch $0
FunctionEnd

; Posts WM_CLOSE to every monitor window that appears, and waits until no
; such window is left, the processes that owned them have ended (their
; programs can be replaced then) and the single-instance mutex is free. Pushes
; 1 when that happens within the bound, 0 when not.
Function ${prefix}CloseRunningMonitor
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $3 0 ; the last window posted to
  StrCpy $4 0 ; its process
  System::Call 'kernel32::GetTickCount() i .r2'
  ${Do}
    FindWindow $0 "" "${MONITOR_TITLE}"
    ${If} $0 <> 0
    ${AndIf} $0 <> $3
      ${If} $4 <> 0
        System::Call 'kernel32::CloseHandle(p r4)'
      ${EndIf}
      System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
      System::Call 'kernel32::OpenProcess(i ${SYNCHRONIZE}, i 0, i r1) p .r4'
      ${Note} "Closing the running monitor (process $1)"
      System::Call 'user32::PostMessageW(p r0, i ${WM_CLOSE}, p 0, p 0)'
      StrCpy $3 $0
    ${EndIf}
    StrCpy $1 0
    ${If} $4 <> 0
      System::Call 'kernel32::WaitForSingleObject(p r4, i 0) i .r1'
    ${EndIf}
    ${If} $0 = 0
    ${AndIf} $1 = 0 ; WAIT_OBJECT_0, or no process to wait for
      Call ${prefix}InstanceMutexHeld
      Pop $1
      ${If} $1 = 0
        StrCpy $0 1
        ${Break}
      ${EndIf}
    ${EndIf}
    System::Call 'kernel32::GetTickCount() i .r1'
    IntOp $1 $1 - $2
    ${If} $1 > ${CLOSE_BOUND_MS}
      StrCpy $0 0
      ${Break}
    ${EndIf}
    Sleep 200
  ${Loop}
  ${If} $4 <> 0
    System::Call 'kernel32::CloseHandle(p r4)'
  ${EndIf}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd
!macroend

!insertmacro FOR_SETUP_AND_UNINSTALLER DEFINE_RUNNING_MONITOR_FUNCTIONS

; Setup only.
; The folder of the program that owns the monitor window, without a trailing
; backslash; the empty text when no monitor window exists.
Function RunningMonitorFolder
  Push $3
  Push $0
  Push $1
  Push $2
  StrCpy $3 ""
  FindWindow $0 "" "${MONITOR_TITLE}"
  ${If} $0 <> 0
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i .r1)'
    System::Call 'kernel32::OpenProcess(i ${PROCESS_QUERY_LIMITED_INFORMATION}, i 0, i r1) p .r2'
    ${If} $2 <> 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN}) i .r1'
      System::Call 'kernel32::CloseHandle(p r2)'
      ${If} $1 = 0
        StrCpy $3 ""
      ${Else}
        ${GetParent} $3 $3
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
  Exch $3
FunctionEnd


; Closes the running monitor or ends the setup, having changed nothing.
!macro CLOSE_RUNNING_MONITOR_OR_FAIL
  Call ${__SETUP_PREFIX}CloseRunningMonitor
  Pop $0
  ${If} $0 = 0
    ${Fail} "The running monitor did not end within 20 seconds of being asked to close (the mutex ${INSTANCE_MUTEX} is still held): nothing was changed. End it and run this again."
  ${EndIf}
!macroend
!define CloseRunningMonitorOrFail `!insertmacro CLOSE_RUNNING_MONITOR_OR_FAIL`
