; The files setup writes into the mouse software's folder: monitor.exe and
; qmxprofile.exe, lan.dll only where there is none (the mouse software's own
; copy holds the user's language), the uninstaller and the record of what it
; wrote. A file it replaces is kept beside it as <name>.before-qmx; a file an
; earlier setup wrote (the record says which) is replaced without that.
; Every new file is first copied in under a staged name, then the files are
; swapped in by renames, which are undone when one fails: a failed setup
; leaves the folder as it was.

!define RECORD_FILE "qmx-monitor-setup.ini"
!define UNINSTALLER "qmx-monitor-uninstall.exe"
!define BACKUP_SUFFIX ".before-qmx"
!define STAGED_SUFFIX ".qmx-new"
!define REPLACED_SUFFIX ".qmx-old"

!macro DEFINE_RECORD_FUNCTIONS prefix
; 1 when an earlier setup wrote the file named on the stack, else 0.
Function ${prefix}WrittenBySetup
  Exch $0
  ReadINIStr $0 "$INSTDIR\${RECORD_FILE}" "Written" $0
  ${If} $0 != 1
    StrCpy $0 0
  ${EndIf}
  Exch $0
FunctionEnd
!macroend
!insertmacro FOR_SETUP_AND_UNINSTALLER DEFINE_RECORD_FUNCTIONS

; Setup: fails, having changed nothing, when a file that would be kept as
; <name>.before-qmx already has one of those.
!macro CHECK_NO_BACKUP_IN_THE_WAY name
  Push ${name}
  Call WrittenBySetup
  Pop $0
  ${If} $0 = 0
  ${AndIf} ${FileExists} "$INSTDIR\${name}"
  ${AndIf} ${FileExists} "$INSTDIR\${name}${BACKUP_SUFFIX}"
    ${Fail} "$INSTDIR\${name}${BACKUP_SUFFIX} exists already, and setup would keep $INSTDIR\${name} under that name: nothing was changed. Move one of them away and run this again."
  ${EndIf}
!macroend

; Setup: copies the file from the setup's own files ($PLUGINSDIR) into the
; folder under its staged name; sets the error flag when that fails.
!macro STAGE_FILE name
  CopyFiles /SILENT "$PLUGINSDIR\${name}" "$INSTDIR\${name}${STAGED_SUFFIX}"
!macroend

; Setup: puts a staged file in place. The file it replaces is set aside as
; <name>.before-qmx, or as <name>.qmx-old when an earlier setup wrote it.
; Sets $R9 to 1 when a step fails, and does nothing once $R9 is 1.
!macro PUT_STAGED_FILE_IN_PLACE name
  ${If} $R9 = 0
    Push ${name}
    Call WrittenBySetup
    Pop $0
    ClearErrors
    ${If} ${FileExists} "$INSTDIR\${name}"
      ${If} $0 = 0
        Rename "$INSTDIR\${name}" "$INSTDIR\${name}${BACKUP_SUFFIX}"
      ${Else}
        Rename "$INSTDIR\${name}" "$INSTDIR\${name}${REPLACED_SUFFIX}"
      ${EndIf}
    ${EndIf}
    ; Testing the error flag clears it.
    ${IfNot} ${Errors}
      Rename "$INSTDIR\${name}${STAGED_SUFFIX}" "$INSTDIR\${name}"
      ${IfNot} ${Errors}
        StrCpy $R9 0
      ${Else}
        StrCpy $R9 1
      ${EndIf}
    ${Else}
      StrCpy $R9 1
    ${EndIf}
    ${If} $R9 = 1
      ${Warn} "Setup could not put $INSTDIR\${name} in place (is it in use?)"
    ${EndIf}
  ${EndIf}
!macroend

; Setup, after a failed PUT_STAGED_FILE_IN_PLACE: puts the folder back as it
; was for a staged file, whether or not it was put in place.
!macro UNDO_STAGED_FILE name
  Push ${name}
  Call WrittenBySetup
  Pop $0
  ${If} $0 = 0
    StrCpy $1 "$INSTDIR\${name}${BACKUP_SUFFIX}"
  ${Else}
    StrCpy $1 "$INSTDIR\${name}${REPLACED_SUFFIX}"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${name}${STAGED_SUFFIX}"
    Delete "$INSTDIR\${name}${STAGED_SUFFIX}"
  ${Else}
    Delete "$INSTDIR\${name}"
  ${EndIf}
  ${If} ${FileExists} $1
  ${AndIfNot} ${FileExists} "$INSTDIR\${name}"
    Rename $1 "$INSTDIR\${name}"
  ${EndIf}
!macroend

; Setup, once every file is in place: records it, and removes the earlier
; setup's copy it replaced.
!macro COMMIT_STAGED_FILE name
  Push ${name}
  Call WrittenBySetup
  Pop $0
  ${If} $0 = 0
  ${AndIf} ${FileExists} "$INSTDIR\${name}${BACKUP_SUFFIX}"
    ${Note} "Kept the mouse software's ${name} as ${name}${BACKUP_SUFFIX}"
  ${EndIf}
  Delete "$INSTDIR\${name}${REPLACED_SUFFIX}"
  WriteINIStr "$INSTDIR\${RECORD_FILE}" "Written" ${name} 1
  ${Note} "Wrote $INSTDIR\${name}"
!macroend

; Uninstaller: removes a file setup wrote and puts back the one it replaced.
!macro REMOVE_WRITTEN_FILE name
  Push ${name}
  Call un.WrittenBySetup
  Pop $0
  ${If} $0 = 1
    ClearErrors
    Delete "$INSTDIR\${name}"
    ${If} ${FileExists} "$INSTDIR\${name}${BACKUP_SUFFIX}"
      Rename "$INSTDIR\${name}${BACKUP_SUFFIX}" "$INSTDIR\${name}"
      ${Note} "Put back the mouse software's ${name}"
    ${Else}
      ${Note} "Removed $INSTDIR\${name}"
    ${EndIf}
    ${If} ${Errors}
      ${Warn} "The uninstaller could not remove $INSTDIR\${name} or put back the one it replaced (is it in use?)"
    ${EndIf}
  ${EndIf}
!macroend
