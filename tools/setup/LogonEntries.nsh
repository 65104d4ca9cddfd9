; The logon entries (the Run keys): the mouse software's own monitor is
; started by one, and setup puts one of its own in its place. A replaced
; entry is saved under this program's own key, in the same root, so that the
; uninstaller can put it back.

!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define OUR_RUN_VALUE "QMX Mouse Monitor"
!define OWN_KEY "Software\QMX Mouse Monitor"
!define SAVED_RUN_KEY "${OWN_KEY}\Replaced logon entries"

; Setup only.
; The program file of a command line as Windows reads it: the quoted text,
; or the text up to the first ".exe" that ends a word, or up to the first
; space; environment variables expanded, short names made long.
Function ProgramOfCommand
  Exch $0 ; the command line
  Push $1
  Push $2
  Push $3
  StrCpy $1 $0 1
  ${If} $1 == '"'
    StrCpy $2 1
    ${Do}
      StrCpy $1 $0 1 $2
      ${If} $1 == '"'
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
    IntOp $2 $2 - 1
    StrCpy $0 $0 $2 1
  ${Else}
    StrLen $3 $0
    StrCpy $2 0
    ${Do}
      ${If} $2 >= $3
        ${WordFind} $0 " " "+1" $0
        ${ExitDo}
      ${EndIf}
      StrCpy $1 $0 4 $2
      ${If} $1 == ".exe" ; case does not matter to ==
        IntOp $2 $2 + 4
        StrCpy $1 $0 1 $2
        ${If} $1 == " "
        ${OrIf} $1 == ""
          StrCpy $0 $0 $2
          ${ExitDo}
        ${EndIf}
        IntOp $2 $2 - 4
      ${EndIf}
      IntOp $2 $2 + 1
    ${Loop}
  ${EndIf}
  ExpandEnvStrings $0 $0
  Push $0
  Call LongPath
  Pop $0
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; The path with its short (8.3) names made long; unchanged when the file
; does not exist.
Function LongPath
  Exch $0
  Push $1
  System::Call 'kernel32::GetLongPathNameW(w r0, w .r1, i ${NSIS_MAX_STRLEN})'
  ${If} $1 != ""
    StrCpy $0 $1
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; Setup: every entry of this root whose program lies in $INSTDIR and is
; neither a companion program nor this monitor's own entry is saved and
; removed. Without the rights to change the root (HKLM for a user) the entry
; is left, and setup says so.
!macro TAKE_OVER_LOGON_ENTRIES root
  Push $INSTDIR
  Call LongPath
  Pop $R4
  StrCpy $R5 0
  ${Do}
    ClearErrors
    EnumRegValue $R6 ${root} "${RUN_KEY}" $R5
    ${If} ${Errors}
    ${OrIf} $R6 == ""
      ${ExitDo}
    ${EndIf}
    StrCpy $R9 0 ; whether the entry was removed
    ReadRegStr $R7 ${root} "${RUN_KEY}" $R6
    Push $R7
    Call ProgramOfCommand
    Pop $R8
    ${GetFileName} $R8 $0
    ${GetParent} $R8 $R8
    ${If} $R8 == $R4
    ${AndIf} $0 != "Brellcast.exe"
    ${AndIf} $0 != "HalvarOSD.exe"
    ${AndIfNot} "${root}$R6" == "HKCU${OUR_RUN_VALUE}"
      ClearErrors
      WriteRegStr ${root} "${SAVED_RUN_KEY}" $R6 $R7
      ${IfNot} ${Errors}
        DeleteRegValue ${root} "${RUN_KEY}" $R6
        ${If} ${Errors}
          DeleteRegValue ${root} "${SAVED_RUN_KEY}" $R6
        ${Else}
          StrCpy $R9 1
          ${Note} "Saved and removed the logon entry $\"$R6$\" of ${root} ($R7)"
        ${EndIf}
      ${EndIf}
      ${If} $R9 = 0
        ${Warn} "The logon entry $\"$R6$\" of ${root} ($R7) starts the mouse software's own monitor, and only an administrator can change it: it was left as it is. At logon, the monitor that starts first runs and the other ends at once."
      ${EndIf}
    ${EndIf}
    ${If} $R9 = 0
      IntOp $R5 $R5 + 1
    ${EndIf}
  ${Loop}
!macroend

; Uninstaller: puts the saved entries of this root back into its Run key.
!macro RESTORE_LOGON_ENTRIES root
  ${Do}
    ClearErrors
    EnumRegValue $R6 ${root} "${SAVED_RUN_KEY}" 0
    ${If} ${Errors}
    ${OrIf} $R6 == ""
      ${ExitDo}
    ${EndIf}
    ReadRegStr $R7 ${root} "${SAVED_RUN_KEY}" $R6
    ClearErrors
    WriteRegStr ${root} "${RUN_KEY}" $R6 $R7
    ${If} ${Errors}
      ${Warn} "The saved logon entry $\"$R6$\" of ${root} ($R7) can only be put back by an administrator: it stays saved under ${root}\${SAVED_RUN_KEY}."
      ${ExitDo}
    ${EndIf}
    DeleteRegValue ${root} "${SAVED_RUN_KEY}" $R6
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    ${Note} "Put back the logon entry $\"$R6$\" of ${root} ($R7)"
  ${Loop}
  DeleteRegKey /ifempty ${root} "${SAVED_RUN_KEY}"
  DeleteRegKey /ifempty ${root} "${OWN_KEY}"
!macroend
