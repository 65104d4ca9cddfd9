; Defines a set of functions twice: for setup, and with the "un." prefix
; that NSIS requires of the uninstaller's functions. __SETUP_PREFIX names the
; prefix of the code being defined, so that the message and helper macros
; (${Note}, ${Fail}, ...) call the copy of the same program; the uninstaller's
; section sets it to "un." for itself.
!macro FOR_SETUP_AND_UNINSTALLER definitions
  !define /redef __SETUP_PREFIX "un."
  !insertmacro ${definitions} "un."
  !define /redef __SETUP_PREFIX ""
  !insertmacro ${definitions} ""
!macroend
!define /redef __SETUP_PREFIX ""
