; The files setup writes into the mouse software's folder: monitor.exe and
; qmxprofile.exe, lan.dll only where there is none (the mouse software's own
; copy holds the user's language), the uninstaller and the record of what it
; wrote. A file it replaces is kept beside it as <name>.before-qmx; a file an
; earlier setup wrote (the record says which) is replaced without that.

!define RECORD_FILE "qmx-monitor-setup.ini"
!define UNINSTALLER "qmx-monitor-uninstall.exe"
!define BACKUP_SUFFIX ".before-qmx"
!define STAGED_SUFFIX ".qmx-new"

; Every file setup may put in the folder, first the ones it always writes.
!ifdef QMXPROFILE_EXE
  !define PROGRAMS "monitor.exe qmxprofile.exe"
!else
  !define PROGRAMS "monitor.exe"
!endif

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

; Setup: puts a staged file in place, keeping the file it replaces unless an
; earlier setup wrote it, and records it.
!macro PUT_STAGED_FILE_IN_PLACE name
  Push ${name}
  Call WrittenBySetup
  Pop $0
  ${If} ${FileExists} "$INSTDIR\${name}"
    ${If} $0 = 0
      Rename "$INSTDIR\${name}" "$INSTDIR\${name}${BACKUP_SUFFIX}"
      ${Note} "Kept the mouse software's ${name} as ${name}${BACKUP_SUFFIX}"
    ${Else}
      Delete "$INSTDIR\${name}"
    ${EndIf}
  ${EndIf}
  Rename "$INSTDIR\${name}${STAGED_SUFFIX}" "$INSTDIR\${name}"
  WriteINIStr "$INSTDIR\${RECORD_FILE}" "Written" ${name} 1
  ${Note} "Wrote $INSTDIR\${name}"
!macroend

; Uninstaller: removes a file setup wrote and puts back the one it replaced.
!macro REMOVE_WRITTEN_FILE name
  Push ${name}
  Call un.WrittenBySetup
  Pop $0
  ${If} $0 = 1
    Delete "$INSTDIR\${name}"
    ${If} ${FileExists} "$INSTDIR\${name}${BACKUP_SUFFIX}"
      Rename "$INSTDIR\${name}${BACKUP_SUFFIX}" "$INSTDIR\${name}"
      ${Note} "Put back the mouse software's ${name}"
    ${Else}
      ${Note} "Removed $INSTDIR\${name}"
    ${EndIf}
  ${EndIf}
!macroend
