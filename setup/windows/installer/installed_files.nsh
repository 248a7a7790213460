; The list of what the set-up installed into the program folder, $INSTDIR\installed-files.txt
; (UTF-16LE, one path under $INSTDIR a line: files first, then their folders, deepest first,
; each ending in \). The uninstaller and an upgrade remove exactly what it names, so a file
; someone added to the folder stays, and so does its folder.

!define MOJITAN_FILE_LIST "installed-files.txt"

Var FileList ; the handle of the list being written
Var RemoveFailures

; Records one installed path (a folder ends in \).
!macro MOJITAN_INSTALLED PATH
  FileWriteUTF16LE $FileList "${PATH}$\r$\n"
!macroend

!macro MOJITAN_LIST_FUNCTIONS PREFIX
; The next line of the list with its line end taken off, in $R1 (empty lines skipped); the
; error flag at the end of the list.
Function ${PREFIX}ReadListLine
  ${Do}
    ClearErrors
    FileReadUTF16LE $R0 $R1
    ${If} ${Errors}
      SetErrors ; the test above cleared it
      Return
    ${EndIf}
    ${Do}
      StrCpy $R2 $R1 1 -1
      ${If} $R2 == "$\n"
      ${OrIf} $R2 == "$\r"
        StrCpy $R1 $R1 -1
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ; the byte-order mark of the first line
    StrCpy $R2 $R1 1
    ${If} $R2 == "${U+FEFF}"
      StrCpy $R1 $R1 "" 1
    ${EndIf}
  ${LoopUntil} $R1 != ""
  ClearErrors
FunctionEnd

; Whether the path in $R1 stays below the program folder: no drive, no root, no "..".
; $R3 is 1 when it does.
Function ${PREFIX}ListLineIsSafe
  StrCpy $R3 1
  StrCpy $R2 $R1 1
  ${If} $R1 == ""
  ${OrIf} $R2 == "\"
  ${OrIf} $R2 == "/"
    StrCpy $R3 0
    Return
  ${EndIf}
  StrLen $R4 $R1
  StrCpy $R5 0
  ${DoWhile} $R5 < $R4
    StrCpy $R2 $R1 1 $R5
    ${If} $R2 == ":"
      StrCpy $R3 0
      Return
    ${EndIf}
    StrCpy $R2 $R1 2 $R5
    ${If} $R2 == ".."
      StrCpy $R3 0
      Return
    ${EndIf}
    IntOp $R5 $R5 + 1
  ${Loop}
FunctionEnd

; Removes what the list $INSTDIR\installed-files.txt names. $RemoveFailures: the number of
; files that could not be removed, or -1 when the list is missing or names a path outside the
; folder (then nothing is removed).
Function ${PREFIX}RemoveListed
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  ClearErrors
  FileOpen $R0 "$INSTDIR\${MOJITAN_FILE_LIST}" r
  ${If} ${Errors}
    Push "no list: $INSTDIR\${MOJITAN_FILE_LIST}"
    Call ${PREFIX}Log
    StrCpy $R6 -1
    Goto done
  ${EndIf}
  ; every line checked before anything is removed
  ${Do}
    Call ${PREFIX}ReadListLine
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    Call ${PREFIX}ListLineIsSafe
    ${If} $R3 = 0
      Push "a path outside the folder: $R1"
      Call ${PREFIX}Log
      FileClose $R0
      StrCpy $R6 -1
      Goto done
    ${EndIf}
  ${Loop}
  ; the files
  StrCpy $R6 0
  FileSeek $R0 0 SET
  ${Do}
    Call ${PREFIX}ReadListLine
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    StrCpy $R2 $R1 1 -1
    ${If} $R2 != "\"
    ${AndIf} ${FileExists} "$INSTDIR\$R1"
      ClearErrors
      Delete "$INSTDIR\$R1"
      ${If} ${Errors}
        IntOp $R6 $R6 + 1
        DetailPrint "$(FileStays) $INSTDIR\$R1"
      ${EndIf}
    ${EndIf}
  ${Loop}
  ; then the folders, only where nothing else is left in them
  FileSeek $R0 0 SET
  ${Do}
    Call ${PREFIX}ReadListLine
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    StrCpy $R2 $R1 1 -1
    ${If} $R2 == "\"
      StrCpy $R1 $R1 -1
      RMDir "$INSTDIR\$R1"
    ${EndIf}
  ${Loop}
  FileClose $R0
  ClearErrors
done:
  StrCpy $RemoveFailures $R6
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
