; The settings file %ProgramData%\Mojitan\mojitan.conf as the set-up writes it: one key's line
; set to a value, every other byte of the file kept as it was (the comments are UTF-8, which
; NSIS's text functions would pass through the ANSI code page, so lines are copied byte by
; byte and only the ASCII start of each line is looked at).
;
;   Push FILE
;   Push KEY            drive, pc, judging, trail or fullscreen
;   Push VALUE          already checked; "#DEFAULT" takes the setting out
;   Call SetSetting     error flag set when the file could not be read or replaced
;
; The line that changes is the first active "KEY = ..." line, else the first commented
; default "#KEY = ..." of the template; a file with neither gets the line at its end. Taken
; out, the active line becomes the commented default "#KEY = DEFAULT" again; a file without
; an active line stays as it is.
;
;   Push FILE
;   Call ReadPcSettings  -> $FileDrive, $FilePc: the values of the active drive and pc lines
;                           (drive upper case), "" without such a line, "?" for a bad value

!macro MOJITAN_LINE_KIND
  ; $0 the ASCII start of a line (blanks in front kept), $R1 the key -> $R5: 1 an active line
  ; of the key, 2 its commented default, 0 anything else.
  StrCpy $R5 0
  StrCpy $R6 $0
  ; leading blanks
  ${Do}
    StrCpy $R7 $R6 1
    ${If} $R7 == " "
    ${OrIf} $R7 == "$\t"
      StrCpy $R6 $R6 "" 1
    ${Else}
      ${ExitDo}
    ${EndIf}
  ${Loop}
  StrCpy $R8 1
  StrCpy $R7 $R6 1
  ${If} $R7 == "#"
    StrCpy $R6 $R6 "" 1
    StrCpy $R8 2
  ${EndIf}
  StrLen $R7 $R1
  StrCpy $R9 $R6 $R7
  ${If} $R9 S== $R1
    StrCpy $R6 $R6 "" $R7
    ; the key ends at a blank or at =, and = follows the blanks
    ${Do}
      StrCpy $R7 $R6 1
      ${If} $R7 == " "
      ${OrIf} $R7 == "$\t"
        StrCpy $R6 $R6 "" 1
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ${If} $R7 == "="
      StrCpy $R5 $R8
    ${EndIf}
  ${EndIf}
!macroend

Function SetSetting
  Exch $R2 ; value
  Exch
  Exch $R1 ; key
  Exch 2
  Exch $R0 ; file
  Push $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  Push $8
  Push $9
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  Push $R9

  ; First pass: where the lines of the key are. $4/$5 start and end of the active line,
  ; $6/$7 of the commented default; $8 the position; $R4 the last byte read.
  ClearErrors
  FileOpen $3 $R0 r
  ${If} ${Errors}
    Goto fail
  ${EndIf}
  StrCpy $4 -1
  StrCpy $5 -1
  StrCpy $6 -1
  StrCpy $7 -1
  StrCpy $8 0
  StrCpy $R4 10
  StrCpy $1 0 ; 1 at the end of the file
  ${Do}
    StrCpy $9 $8
    StrCpy $0 ""
    StrCpy $2 0 ; bytes of this line
    StrCpy $R3 0 ; 1 once the line's ASCII start is complete
    ${Do}
      ClearErrors
      FileReadByte $3 $R6
      ${If} ${Errors}
        StrCpy $1 1
        ${ExitDo}
      ${EndIf}
      StrCpy $R4 $R6
      IntOp $8 $8 + 1
      IntOp $2 $2 + 1
      ${If} $R6 = 10
        ${ExitDo}
      ${EndIf}
      ${If} $R3 = 0
        StrLen $R7 $0
        ${If} $R6 < 128
        ${AndIf} $R6 > 8
        ${AndIf} $R6 <> 13
        ${AndIf} $R7 < 64
          IntFmt $R7 "%c" $R6
          StrCpy $0 "$0$R7"
        ${Else}
          StrCpy $R3 1
        ${EndIf}
      ${EndIf}
    ${Loop}
    ${If} $2 > 0
      !insertmacro MOJITAN_LINE_KIND
      ${If} $R5 = 1
      ${AndIf} $4 = -1
        StrCpy $4 $9
        StrCpy $5 $8
      ${ElseIf} $R5 = 2
      ${AndIf} $6 = -1
        StrCpy $6 $9
        StrCpy $7 $8
      ${EndIf}
    ${EndIf}
  ${LoopUntil} $1 = 1
  StrCpy $R3 $R2 1
  ${If} $R3 == "#"
  ${AndIf} $4 = -1
    FileClose $3
    Goto done ; nothing to take out
  ${EndIf}
  ${If} $4 = -1
    StrCpy $4 $6
    StrCpy $5 $7
  ${EndIf}
  ; the line as it is written
  ${If} $R3 == "#"
    StrCpy $R3 $R2 "" 1
    StrCpy $R3 "#$R1 = $R3"
  ${Else}
    StrCpy $R3 "$R1 = $R2"
  ${EndIf}

  ; Second pass: the file again into FILE.new, the key's line replaced or added.
  ClearErrors
  FileOpen $2 "$R0.new" w
  ${If} ${Errors}
    FileClose $3
    Goto fail
  ${EndIf}
  FileSeek $3 0 SET
  StrCpy $9 0
  ${If} $4 >= 0
    ${DoWhile} $9 < $4
      FileReadByte $3 $R6
      FileWriteByte $2 $R6
      IntOp $9 $9 + 1
    ${Loop}
    FileWrite $2 $R3
    ; the old line's end: its LF (CR LF written), or the end of the file
    IntOp $R7 $5 - 1
    FileSeek $3 $R7 SET
    ClearErrors
    FileReadByte $3 $R6
    ${If} $R6 = 10
      FileWrite $2 "$\r$\n"
    ${EndIf}
    FileSeek $3 $5 SET
  ${EndIf}
  ${Do}
    ClearErrors
    FileReadByte $3 $R6
    ${If} ${Errors}
      ${ExitDo}
    ${EndIf}
    FileWriteByte $2 $R6
  ${Loop}
  ${If} $4 < 0
    ${If} $R4 <> 10
      FileWrite $2 "$\r$\n"
    ${EndIf}
    FileWrite $2 "$R3$\r$\n"
  ${EndIf}
  FileClose $3
  ClearErrors
  FileClose $2
  ; Replaced in one step: a program starting meanwhile reads the old file or the new one.
  System::Call 'kernel32::MoveFileExW(w "$R0.new", w "$R0", i 0x9) i .R6'
  ClearErrors
  ${If} $R6 = 0
    Delete "$R0.new"
    Goto fail
  ${EndIf}
  Goto done

fail:
  SetErrors
done:
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $9
  Pop $8
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Pop $0
  Pop $R0
  Pop $R2
  Pop $R1
FunctionEnd

; The value of an active "KEY = VALUE" line: $0 the line; $R1 the key -> $R2 the value with
; blanks and the line end taken off, or no change of $R2 when the line is not one of the key.
!macro MOJITAN_ACTIVE_VALUE
  StrCpy $R6 $0
  ${Do}
    StrCpy $R7 $R6 1
    ${If} $R7 == " "
    ${OrIf} $R7 == "$\t"
      StrCpy $R6 $R6 "" 1
    ${Else}
      ${ExitDo}
    ${EndIf}
  ${Loop}
  StrLen $R7 $R1
  StrCpy $R8 $R6 $R7
  ${If} $R8 S== $R1
    StrCpy $R6 $R6 "" $R7
    ${Do}
      StrCpy $R7 $R6 1
      ${If} $R7 == " "
      ${OrIf} $R7 == "$\t"
        StrCpy $R6 $R6 "" 1
      ${Else}
        ${ExitDo}
      ${EndIf}
    ${Loop}
    ${If} $R7 == "="
      StrCpy $R6 $R6 "" 1
      ; blanks on both sides of the value
      ${Do}
        StrCpy $R7 $R6 1
        ${If} $R7 == " "
        ${OrIf} $R7 == "$\t"
          StrCpy $R6 $R6 "" 1
        ${Else}
          ${ExitDo}
        ${EndIf}
      ${Loop}
      ${Do}
        StrCpy $R7 $R6 1 -1
        ${If} $R7 == " "
        ${OrIf} $R7 == "$\t"
        ${OrIf} $R7 == "$\r"
        ${OrIf} $R7 == "$\n"
          StrCpy $R6 $R6 -1
        ${Else}
          ${ExitDo}
        ${EndIf}
      ${Loop}
      StrCpy $R2 $R6
    ${EndIf}
  ${EndIf}
!macroend

Function ReadPcSettings
  Exch $R0 ; file
  Push $0
  Push $1
  Push $R1
  Push $R2
  Push $R3
  Push $R6
  Push $R7
  Push $R8
  Push $R9
  StrCpy $FileDrive ""
  StrCpy $FilePc ""
  StrCpy $R3 "none" ; the drive line's value, "none" until a line has one
  StrCpy $R9 "none" ; the pc line's
  ClearErrors
  FileOpen $1 $R0 r
  ${IfNot} ${Errors}
    ${Do}
      ClearErrors
      FileRead $1 $0
      ${If} ${Errors}
        ${ExitDo}
      ${EndIf}
      ; the first active line of each key counts, as in SetSetting
      ${If} $R3 == "none"
        StrCpy $R1 "drive"
        StrCpy $R2 "none"
        !insertmacro MOJITAN_ACTIVE_VALUE
        StrCpy $R3 $R2
      ${EndIf}
      ${If} $R9 == "none"
        StrCpy $R1 "pc"
        StrCpy $R2 "none"
        !insertmacro MOJITAN_ACTIVE_VALUE
        StrCpy $R9 $R2
      ${EndIf}
    ${Loop}
    FileClose $1
  ${EndIf}
  ; a drive letter A-Z in either case
  ${If} $R3 != "none"
    StrCpy $FileDrive "?"
    StrCpy $R8 "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    StrLen $R7 $R3
    ${If} $R7 = 1
      ${ForEach} $R7 0 25 + 1
        StrCpy $R6 $R8 1 $R7
        ${If} $R6 == $R3
          StrCpy $FileDrive $R6
          ${Break}
        ${EndIf}
      ${Next}
    ${EndIf}
  ${EndIf}
  ; a PC number 1-40 as the programs read it (07 is 7)
  ${If} $R9 != "none"
    StrCpy $FilePc "?"
    StrLen $R7 $R9
    StrCpy $R6 $R9 1
    ${If} $R7 = 2
    ${AndIf} $R6 == "0"
      StrCpy $R9 $R9 "" 1
    ${EndIf}
    ${ForEach} $R7 1 40 + 1
      ${If} $R9 S== $R7
        StrCpy $FilePc $R7
        ${Break}
      ${EndIf}
    ${Next}
  ${EndIf}
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $1
  Pop $0
  Pop $R0
FunctionEnd
