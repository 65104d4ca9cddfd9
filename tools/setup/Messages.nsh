; What setup and the uninstaller tell the user. Interactive, a message goes
; to the progress list and, when it matters, to a message box. Silent (/S),
; there is nobody to click a box: it goes to the standard error of the
; program that started the setup (its console, or wherever that program
; redirected it), so that a script sees why a silent setup failed.

!macro DEFINE_MESSAGE_FUNCTIONS prefix
; Writes $R0 and a line end to the standard error, attaching to the parent's
; console first when this GUI program has none.
Function ${prefix}WriteToStandardError
  Push $0
  Push $1
  Push $2
  System::Call 'kernel32::GetStdHandle(i -12) p .r0'
  ${If} $0 = 0
  ${OrIf} $0 = -1
    System::Call 'kernel32::AttachConsole(i -1)'
    System::Call 'kernel32::GetStdHandle(i -12) p .r0'
  ${EndIf}
  ${If} $0 <> 0
  ${AndIf} $0 <> -1
    ; Passed in a register: a quote in the text would end a quoted one.
    StrCpy $2 "$R0$\r$\n"
    System::Call 'kernel32::lstrlenA(m r2) i .r1'
    System::Call 'kernel32::WriteFile(p r0, m r2, i r1, *i 0, p 0)'
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; A note: the work goes on.
Function ${prefix}Note
  Exch $R0
  DetailPrint $R0
  IfSilent 0 +2
    Call ${prefix}WriteToStandardError
  Pop $R0
FunctionEnd

; A note the interactive user should not miss.
Function ${prefix}Warn
  Exch $R0
  DetailPrint $R0
  IfSilent 0 +3
    Call ${prefix}WriteToStandardError
    Goto +2
    MessageBox MB_OK|MB_ICONEXCLAMATION $R0
  Pop $R0
FunctionEnd
!macroend

!insertmacro FOR_SETUP_AND_UNINSTALLER DEFINE_MESSAGE_FUNCTIONS

!macro NOTE text
  Push `${text}`
  Call ${__SETUP_PREFIX}Note
!macroend
!define Note `!insertmacro NOTE`

!macro WARN text
  Push `${text}`
  Call ${__SETUP_PREFIX}Warn
!macroend
!define Warn `!insertmacro WARN`

; Ends the setup with exit code 2 after saying why. Nothing must have been
; changed by then, or the caller has put it back.
!macro FAIL text
  Push `${text}`
  Call ${__SETUP_PREFIX}Warn
  SetErrorLevel 2
  Quit
!macroend
!define Fail `!insertmacro FAIL`
