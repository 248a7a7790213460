; The Windows set-up of Mojitan: mojitan-setup-<version>.exe, per machine into
; C:\Program Files\Mojitan, with a Start-menu folder もじたん. make_installer.cmake defines
; MOJITAN_VERSION, MOJITAN_VERSION_QUAD, MOJITAN_OUTFILE, MOJITAN_SOURCE and MOJITAN_FILES
; (the generated list of the laid-out folder's files) and runs makensis on it.
;
;   mojitan-setup.exe [/S] [/TEACHER] [/DRIVE=Q] [/PC=7] [/JUDGING=strict] [/TRAIL=on]
;                     [/FULLSCREEN=on] [/D=folder]
;   uninstall.exe [/S] [/PURGE] _?=folder
;
; Options in any case (/s is /S). Run silently, the set-up never shows a window: every
; failure is an exit code and a line of %TEMP%\mojitan-setup.log. Interactively it has a page
; for this PC's drive letter and PC number (filled from the settings file already there) and
; a finish page that can start もじたん.
;
; Exit codes (docs/WINDOWS_ROOM.md has them for the administrator):
;   0 done  1 cancelled  2 a file could not be written  3 a bad command line (nothing is
;   installed or removed)  4 not run as administrator  5 the settings file could not be
;   written  6 a Mojitan program is running  7 the list of installed files is missing or
;   damaged (the uninstaller removed nothing)  8 some files could not be removed

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma
AllowSkipFiles off

!ifndef MOJITAN_VERSION | MOJITAN_VERSION_QUAD | MOJITAN_OUTFILE | MOJITAN_SOURCE | MOJITAN_FILES
  !error "make_installer.cmake defines MOJITAN_VERSION, MOJITAN_VERSION_QUAD, MOJITAN_OUTFILE, MOJITAN_SOURCE and MOJITAN_FILES"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mojitan"
!define MENU_FOLDER "もじたん"
!define SETTINGS_FOLDER "$APPDATA\Mojitan" ; $APPDATA of all users: %ProgramData%
!define SETTINGS_FILE "${SETTINGS_FOLDER}\mojitan.conf"
!define LOG_FILE "$TEMP\mojitan-setup.log"
!define EXIT_CODE_FILE "exit-code.txt"

!define EXIT_FILE_NOT_WRITTEN 2
!define EXIT_BAD_COMMAND_LINE 3
!define EXIT_NOT_ADMINISTRATOR 4
!define EXIT_SETTINGS_NOT_WRITTEN 5
!define EXIT_PROGRAM_RUNNING 6
!define EXIT_LIST_DAMAGED 7
!define EXIT_FILES_REMAIN 8

Name "もじたん (Mojitan) ${MOJITAN_VERSION}"
OutFile "${MOJITAN_OUTFILE}"
InstallDir "$PROGRAMFILES64\Mojitan"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Mojitan ${MOJITAN_VERSION}"

VIProductVersion "${MOJITAN_VERSION_QUAD}"
VIFileVersion "${MOJITAN_VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "もじたん Mojitan"
VIAddVersionKey /LANG=0 "CompanyName" "The Mojitan developers"
VIAddVersionKey /LANG=0 "FileDescription" "もじたん（Mojitan）${MOJITAN_VERSION} のセットアップ"
VIAddVersionKey /LANG=0 "ProductVersion" "${MOJITAN_VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${MOJITAN_VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "MIT licence; the curriculum CC BY-SA 3.0; Klee One SIL OFL"

!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh
!include MUI2.nsh
!include nsDialogs.nsh

!ifdef MOJITAN_ICON
  !define MUI_ICON "${MOJITAN_ICON}"
  !define MUI_UNICON "${MOJITAN_ICON}"
!endif
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
Page custom PcPageShow PcPageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartPupil)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartPupilProgram
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; A Japanese Windows gets Japanese, any other English.
!insertmacro MUI_LANGUAGE "Japanese"
!insertmacro MUI_LANGUAGE "English"

LangString SectionPupil ${LANG_JAPANESE} "児童用プログラムと教材"
LangString SectionPupil ${LANG_ENGLISH} "The pupils' program and the curriculum"
LangString SectionTeacher ${LANG_JAPANESE} "先生用プログラム（一覧表・プリント・まとめ）"
LangString SectionTeacher ${LANG_ENGLISH} "The teacher's programs (table, sheets, report)"
LangString PcPageTitle ${LANG_JAPANESE} "この PC の設定"
LangString PcPageTitle ${LANG_ENGLISH} "This PC's settings"
LangString PcPageSubtitle ${LANG_JAPANESE} "共有ドライブのドライブ文字と PC 番号"
LangString PcPageSubtitle ${LANG_ENGLISH} "The class share's drive letter and the PC number"
LangString PcPageText ${LANG_JAPANESE} "両方を設定すると、児童用プログラムはドライブと PC 番号を選ぶ画面を出さずにこの値を使います。同じ番号の PC が 2 台あると結果が上書きされるので、PC ごとに違う番号にしてください。「設定しない」なら、児童が毎回画面で選びます。"
LangString PcPageText ${LANG_ENGLISH} "With both set, the pupils' program skips its drive and PC-number screens and uses these values. Give every PC its own number: two PCs with one number overwrite each other's results. With Not set, the pupils choose on the screens each time."
LangString PcPageDrive ${LANG_JAPANESE} "共有ドライブ:"
LangString PcPageDrive ${LANG_ENGLISH} "Class share drive:"
LangString PcPageNumber ${LANG_JAPANESE} "PC 番号 (1〜40):"
LangString PcPageNumber ${LANG_ENGLISH} "PC number (1-40):"
LangString NotSet ${LANG_JAPANESE} "設定しない"
LangString NotSet ${LANG_ENGLISH} "Not set"
LangString StartPupil ${LANG_JAPANESE} "もじたんを起動する"
LangString StartPupil ${LANG_ENGLISH} "Start Mojitan"
LangString BadFolder ${LANG_JAPANESE} "/D= はフォルダの絶対パスです（コマンドラインの最後）:"
LangString BadFolder ${LANG_ENGLISH} "/D= takes a full folder path (last on the command line):"
LangString BadOption ${LANG_JAPANESE} "このオプションは使えません:"
LangString BadOption ${LANG_ENGLISH} "Unknown option:"
LangString BadDrive ${LANG_JAPANESE} "/DRIVE= はドライブ文字 1 文字（A〜Z）です:"
LangString BadDrive ${LANG_ENGLISH} "/DRIVE= takes one drive letter A-Z:"
LangString BadPc ${LANG_JAPANESE} "/PC= は PC 番号 1〜40 です:"
LangString BadPc ${LANG_ENGLISH} "/PC= takes a PC number 1-40:"
LangString BadJudging ${LANG_JAPANESE} "/JUDGING= は part か strict です:"
LangString BadJudging ${LANG_ENGLISH} "/JUDGING= takes part or strict:"
LangString BadSwitch ${LANG_JAPANESE} "/TRAIL= と /FULLSCREEN= は on か off です:"
LangString BadSwitch ${LANG_ENGLISH} "/TRAIL= and /FULLSCREEN= take on or off:"
LangString Twice ${LANG_JAPANESE} "同じオプションが 2 回あります:"
LangString Twice ${LANG_ENGLISH} "An option is given twice:"
LangString NotAdmin ${LANG_JAPANESE} "管理者として実行してください。"
LangString NotAdmin ${LANG_ENGLISH} "Run this as an administrator."
LangString InUse ${LANG_JAPANESE} "もじたんのプログラムが実行中です。終了してからやり直してください:"
LangString InUse ${LANG_ENGLISH} "A Mojitan program is running; close it and try again:"
LangString SettingsFailed ${LANG_JAPANESE} "設定ファイルを書けませんでした:"
LangString SettingsFailed ${LANG_ENGLISH} "The settings file could not be written:"
LangString FileNotWritten ${LANG_JAPANESE} "ファイルを書けませんでした。インストールは完了していません。"
LangString FileNotWritten ${LANG_ENGLISH} "A file could not be written; the installation is not complete."
LangString ListDamaged ${LANG_JAPANESE} "インストールしたファイルの一覧がないか壊れています。何も削除しませんでした:"
LangString ListDamaged ${LANG_ENGLISH} "The list of installed files is missing or damaged; nothing was removed:"
LangString FilesRemain ${LANG_JAPANESE} "削除できなかったファイルがあります（実行中のプログラムを終了してからやり直してください）。"
LangString FilesRemain ${LANG_ENGLISH} "Some files could not be removed (close the programs using them and try again)."
LangString FileStays ${LANG_JAPANESE} "削除できません:"
LangString FileStays ${LANG_ENGLISH} "Cannot remove:"

Var FileDrive ; the drive letter and PC number of the settings file already there, or empty;
Var FilePc    ;   "?" for a line whose value is not one (settings.nsh reads them)

!include "${MOJITAN_SOURCE}/installed_files.nsh"
!include "${MOJITAN_SOURCE}/settings.nsh"
!include "${MOJITAN_FILES}"
!insertmacro MOJITAN_LIST_FUNCTIONS ""
!insertmacro MOJITAN_LIST_FUNCTIONS "un."

Var Teacher   ; 1 with /TEACHER
Var Drive     ; the checked /DRIVE= letter, upper case, or empty
Var Pc        ; the checked /PC= number, or empty
Var Judging   ; part, strict or empty
Var Trail     ; on, off or empty
Var Fullscreen ; on, off or empty
Var Purge     ; 1 with /PURGE (the uninstaller)
Var ExitCode  ; the exit code a failure set
Var DriveList ; the page's two lists
Var PcList

; ---------------------------------------------------------------- shared by both

; Appends a line to %TEMP%\mojitan-setup.log (UTF-16LE): what a silent run could not say.
!macro MOJITAN_LOG_FUNCTION PREFIX
Function ${PREFIX}Log
  Exch $R0
  Push $R1
  Push $R2
  ClearErrors
  FileOpen $R1 "${LOG_FILE}" a
  ${IfNot} ${Errors}
    FileSeek $R1 0 END $R2
    ${If} $R2 = 0
      FileWriteWord $R1 0xFEFF
    ${EndIf}
    ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
    FileWriteUTF16LE $R1 "$2-$1-$0 $4:$5:$6 $R0$\r$\n"
    FileClose $R1
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro MOJITAN_LOG_FUNCTION ""
!insertmacro MOJITAN_LOG_FUNCTION "un."

; Stops with an exit code: the message in a box (not in a silent run) and in the log.
!macro MOJITAN_FAIL PREFIX CODE MESSAGE
  Push "exit ${CODE}: ${MESSAGE}"
  Call ${PREFIX}Log
  MessageBox MB_ICONSTOP|MB_OK "${MESSAGE}" /SD IDOK
  SetErrorLevel ${CODE}
  Quit
!macroend

; Whether a program of the folder is running: Windows refuses to open a running program's
; file for writing. $R9: the first running one, or empty.
!macro MOJITAN_RUNNING_CHECK
  StrCpy $R9 ""
  ${ForEach} $R8 0 3 + 1
    ${Select} $R8
      ${Case} 0
        StrCpy $R7 "mojitan.exe"
      ${Case} 1
        StrCpy $R7 "mojitan-teacher.exe"
      ${Case} 2
        StrCpy $R7 "mojitan-print.exe"
      ${Case} 3
        StrCpy $R7 "mojitan-report.exe"
    ${EndSelect}
    ${If} ${FileExists} "$INSTDIR\$R7"
      ClearErrors
      FileOpen $R6 "$INSTDIR\$R7" a
      ${If} ${Errors}
        StrCpy $R9 "$INSTDIR\$R7"
        ${Break}
      ${EndIf}
      FileClose $R6
    ${EndIf}
  ${Next}
!macroend

; The command line's options one by one: $R1 each option, "" at the end. $R0 the rest.
!macro MOJITAN_NEXT_OPTION
  ${Do}
    StrCpy $R2 $R0 1
    ${If} $R2 == " "
    ${OrIf} $R2 == "$\t"
      StrCpy $R0 $R0 "" 1
    ${Else}
      ${ExitDo}
    ${EndIf}
  ${Loop}
  StrCpy $R3 0
  ${Do}
    StrCpy $R2 $R0 1 $R3
    ${If} $R2 == ""
    ${OrIf} $R2 == " "
    ${OrIf} $R2 == "$\t"
      ${ExitDo}
    ${EndIf}
    IntOp $R3 $R3 + 1
  ${Loop}
  StrCpy $R1 $R0 $R3
  StrCpy $R0 $R0 "" $R3
!macroend

; /S in any case makes the run silent (NSIS itself knows only the upper-case one), before any
; other option is looked at: a bad option of a silent run must not wait in a box.
!macro MOJITAN_SILENT_OPTION
  ${GetParameters} $R0
  ${Do}
    !insertmacro MOJITAN_NEXT_OPTION
    ${If} $R1 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $R1 == "/S"
      SetSilent silent
    ${EndIf}
  ${Loop}
!macroend

; ---------------------------------------------------------------- the set-up

Function ReadOptions
  StrCpy $Teacher 0
  StrCpy $Drive ""
  StrCpy $Pc ""
  StrCpy $Judging ""
  !insertmacro MOJITAN_SILENT_OPTION
  StrCpy $Trail ""
  StrCpy $Fullscreen ""
  ${GetParameters} $R0
  ${Do}
    !insertmacro MOJITAN_NEXT_OPTION
    ${If} $R1 == ""
      ${ExitDo}
    ${EndIf}
    StrCpy $R4 $R1 7
    StrCpy $R5 $R1 4
    StrCpy $R6 $R1 9
    StrCpy $R2 $R1 3
    StrCpy $R3 $R1 12
    ${If} $R1 == "/S"
    ${OrIf} $R1 == "/NCRC"
      ; NSIS's own (the upper-case ones it has taken already; /ncrc checks, which is harmless)
    ${ElseIf} $R2 == "/D="
      ; NSIS takes an upper-case /D= off the line itself; in any other case it is ours: the
      ; folder is the rest of the line, spaces and all.
      StrCpy $R7 $R1 "" 3
      StrCpy $R7 "$R7$R0"
      StrCpy $R8 $R7 2 1
      StrCpy $R9 $R7 2
      ${If} $R8 != ":\"
      ${AndIf} $R9 != "\\"
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadFolder) $R1"
      ${EndIf}
      StrCpy $INSTDIR $R7
      StrCpy $R0 ""
    ${ElseIf} $R1 == "/TEACHER"
      ${If} $Teacher = 1
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(Twice) $R1"
      ${EndIf}
      StrCpy $Teacher 1
    ${ElseIf} $R4 == "/DRIVE="
      ${If} $Drive != ""
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(Twice) $R1"
      ${EndIf}
      StrCpy $R7 $R1 "" 7
      StrLen $R8 $R7
      ${If} $R8 = 1
        ; the letter as the alphabet spells it: upper case
        StrCpy $R9 "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        ${ForEach} $R8 0 25 + 1
          StrCpy $R2 $R9 1 $R8
          ${If} $R2 == $R7
            StrCpy $Drive $R2
            ${Break}
          ${EndIf}
        ${Next}
      ${EndIf}
      ${If} $Drive == ""
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadDrive) $R1"
      ${EndIf}
    ${ElseIf} $R5 == "/PC="
      ${If} $Pc != ""
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(Twice) $R1"
      ${EndIf}
      StrCpy $R7 $R1 "" 4
      StrLen $R8 $R7
      StrCpy $R9 0 ; the number, digit by digit (IntOp would read 08 as octal)
      ${If} $R8 < 1
      ${OrIf} $R8 > 2
        StrCpy $R9 -1
      ${EndIf}
      ${ForEach} $R3 0 1 + 1
        ${If} $R9 < 0
        ${OrIf} $R3 >= $R8
          ${Break}
        ${EndIf}
        StrCpy $R2 $R7 1 $R3
        StrCpy $R4 -1
        ${ForEach} $R5 0 9 + 1
          ${If} $R2 == $R5
            StrCpy $R4 $R5
            ${Break}
          ${EndIf}
        ${Next}
        ${If} $R4 < 0
          StrCpy $R9 -1
        ${Else}
          IntOp $R9 $R9 * 10
          IntOp $R9 $R9 + $R4
        ${EndIf}
      ${Next}
      ${If} $R9 < 1
      ${OrIf} $R9 > 40
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadPc) $R1"
      ${EndIf}
      StrCpy $Pc $R9
    ${ElseIf} $R6 == "/JUDGING="
      ${If} $Judging != ""
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(Twice) $R1"
      ${EndIf}
      StrCpy $R7 $R1 "" 9
      ${If} $R7 == "part"
        StrCpy $Judging "part"
      ${ElseIf} $R7 == "strict"
        StrCpy $Judging "strict"
      ${Else}
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadJudging) $R1"
      ${EndIf}
    ${ElseIf} $R4 == "/TRAIL="
      ${If} $Trail != ""
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(Twice) $R1"
      ${EndIf}
      StrCpy $R7 $R1 "" 7
      ${If} $R7 == "on"
        StrCpy $Trail "on"
      ${ElseIf} $R7 == "off"
        StrCpy $Trail "off"
      ${Else}
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadSwitch) $R1"
      ${EndIf}
    ${ElseIf} $R3 == "/FULLSCREEN="
      ${If} $Fullscreen != ""
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(Twice) $R1"
      ${EndIf}
      StrCpy $R7 $R1 "" 12
      ${If} $R7 == "on"
        StrCpy $Fullscreen "on"
      ${ElseIf} $R7 == "off"
        StrCpy $Fullscreen "off"
      ${Else}
        !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadSwitch) $R1"
      ${EndIf}
    ${Else}
      !insertmacro MOJITAN_FAIL "" ${EXIT_BAD_COMMAND_LINE} "$(BadOption) $R1"
    ${EndIf}
  ${Loop}
FunctionEnd

; Ends the installation with an exit code, from a section.
!macro MOJITAN_ABORT CODE MESSAGE
  StrCpy $ExitCode ${CODE}
  Push "exit ${CODE}: ${MESSAGE}"
  Call Log
  MessageBox MB_ICONSTOP|MB_OK "${MESSAGE}" /SD IDOK
  SetErrorLevel ${CODE}
  Abort "${MESSAGE}"
!macroend

Section "-prepare"
  SetShellVarContext all
  SetRegView 64
  !insertmacro MOJITAN_RUNNING_CHECK
  ${If} $R9 != ""
    !insertmacro MOJITAN_ABORT ${EXIT_PROGRAM_RUNNING} "$(InUse) $R9"
  ${EndIf}
  ; An upgrade first removes what the version before installed (what this one installs
  ; comes back below; what it no longer has does not linger).
  ${If} ${FileExists} "$INSTDIR\${MOJITAN_FILE_LIST}"
    Call RemoveListed
    ${If} $RemoveFailures <> 0
      DetailPrint "installed-files.txt: $RemoveFailures"
    ${EndIf}
  ${EndIf}
  InitPluginsDir
  ClearErrors
  FileOpen $FileList "$PLUGINSDIR\${MOJITAN_FILE_LIST}" w
  ${If} ${Errors}
    !insertmacro MOJITAN_ABORT ${EXIT_FILE_NOT_WRITTEN} "$(FileNotWritten)"
  ${EndIf}
  FileWriteWord $FileList 0xFEFF
SectionEnd

Section "!$(SectionPupil)" SecPupil
  SectionIn RO
  !insertmacro MOJITAN_PUPIL_FILES
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
  CreateShortcut "$SMPROGRAMS\${MENU_FOLDER}\もじたん.lnk" "$INSTDIR\mojitan.exe" "" "$INSTDIR\mojitan.exe" 0
SectionEnd

Section /o "$(SectionTeacher)" SecTeacher
  !insertmacro MOJITAN_TEACHER_FILES
  SetOutPath "$INSTDIR"
  CreateDirectory "$SMPROGRAMS\${MENU_FOLDER}"
  CreateShortcut "$SMPROGRAMS\${MENU_FOLDER}\もじたん（先生）.lnk" "$INSTDIR\mojitan-teacher.exe" "" "$INSTDIR\mojitan-teacher.exe" 0
  CreateShortcut "$SMPROGRAMS\${MENU_FOLDER}\もじたん（プリント）.lnk" "$INSTDIR\mojitan-print.exe" "" "$INSTDIR\mojitan-print.exe" 0
SectionEnd

; Writes one setting given on the command line or the page into the settings file: VALUE
; empty leaves it, "-" takes it out (the commented default line again).
!macro MOJITAN_SETTING KEY VALUE DEFAULT
  ${If} ${VALUE} != ""
    Push "${SETTINGS_FILE}"
    Push "${KEY}"
    ${If} ${VALUE} == "-"
      Push "#${DEFAULT}"
    ${Else}
      Push ${VALUE}
    ${EndIf}
    Call SetSetting
    ${If} ${Errors}
      !insertmacro MOJITAN_ABORT ${EXIT_SETTINGS_NOT_WRITTEN} "$(SettingsFailed) ${SETTINGS_FILE}"
    ${EndIf}
  ${EndIf}
!macroend

Section "-finish"
  ; A version without the teacher's part leaves no shortcut of it behind.
  ${IfNot} ${SectionIsSelected} ${SecTeacher}
    Delete "$SMPROGRAMS\${MENU_FOLDER}\もじたん（先生）.lnk"
    Delete "$SMPROGRAMS\${MENU_FOLDER}\もじたん（プリント）.lnk"
  ${EndIf}
  FileClose $FileList
  ClearErrors
  CopyFiles /SILENT "$PLUGINSDIR\${MOJITAN_FILE_LIST}" "$INSTDIR\${MOJITAN_FILE_LIST}"
  ${If} ${Errors}
    !insertmacro MOJITAN_ABORT ${EXIT_FILE_NOT_WRITTEN} "$(FileNotWritten) $INSTDIR\${MOJITAN_FILE_LIST}"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The settings: the commented file on a first installation; a file already there is kept,
  ; only the lines of the settings given on the command line change.
  ClearErrors
  CreateDirectory "${SETTINGS_FOLDER}"
  ${IfNot} ${FileExists} "${SETTINGS_FILE}"
    ClearErrors
    SetOutPath "${SETTINGS_FOLDER}"
    File "/oname=mojitan.conf" "${MOJITAN_SOURCE}/mojitan.conf"
    SetOutPath "$INSTDIR"
    ${If} ${Errors}
      !insertmacro MOJITAN_ABORT ${EXIT_SETTINGS_NOT_WRITTEN} "$(SettingsFailed) ${SETTINGS_FILE}"
    ${EndIf}
  ${EndIf}
  !insertmacro MOJITAN_SETTING "drive" $Drive "Z"
  !insertmacro MOJITAN_SETTING "pc" $Pc "1"
  !insertmacro MOJITAN_SETTING "judging" $Judging "part"
  !insertmacro MOJITAN_SETTING "trail" $Trail "off"
  !insertmacro MOJITAN_SETTING "fullscreen" $Fullscreen "off"

  ; Apps & features
  StrCpy $R0 ${MOJITAN_PUPIL_KB}
  ${If} ${SectionIsSelected} ${SecTeacher}
    IntOp $R0 $R0 + ${MOJITAN_TEACHER_KB}
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "もじたん (Mojitan)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${MOJITAN_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Mojitan"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mojitan.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; _?= runs the uninstaller in place, so a caller waits for it and gets its exit code.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $R0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; ---------------------------------------------------------------- the pages of an interactive run

; This PC's drive letter and PC number: two lists, each with "Not set" first, showing the
; option of the command line, else the settings file already there.
Function PcPageShow
  !insertmacro MUI_HEADER_TEXT "$(PcPageTitle)" "$(PcPageSubtitle)"
  nsDialogs::Create 1018
  Pop $R0
  ${If} $R0 == error
    Abort
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 48u "$(PcPageText)"
  Pop $R0
  ${NSD_CreateLabel} 0 60u 90u 12u "$(PcPageDrive)"
  Pop $R0
  ${NSD_CreateDropList} 95u 58u 70u 200u ""
  Pop $DriveList
  ${NSD_CreateLabel} 0 82u 90u 12u "$(PcPageNumber)"
  Pop $R0
  ${NSD_CreateDropList} 95u 80u 70u 200u ""
  Pop $PcList

  ; what is shown: the option or the choice made on this page before, else the file's value,
  ; else Not set
  StrCpy $R1 $Drive
  ${If} $R1 == ""
    StrCpy $R1 $FileDrive
  ${EndIf}
  StrCpy $R2 $Pc
  ${If} $R2 == ""
    StrCpy $R2 $FilePc
  ${EndIf}
  ${NSD_CB_AddString} $DriveList "$(NotSet)"
  ${NSD_CB_SelectString} $DriveList "$(NotSet)"
  StrCpy $R9 "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
  ${ForEach} $R3 0 25 + 1
    StrCpy $R4 $R9 1 $R3
    ${NSD_CB_AddString} $DriveList "$R4:"
    ${If} $R4 == $R1
      IntOp $R5 $R3 + 1
      SendMessage $DriveList ${CB_SETCURSEL} $R5 0
    ${EndIf}
  ${Next}
  ${NSD_CB_AddString} $PcList "$(NotSet)"
  SendMessage $PcList ${CB_SETCURSEL} 0 0
  ${ForEach} $R3 1 40 + 1
    ${NSD_CB_AddString} $PcList "$R3"
    ${If} $R3 S== $R2
      SendMessage $PcList ${CB_SETCURSEL} $R3 0
    ${EndIf}
  ${Next}
  ${NSD_SetFocus} $PcList
  nsDialogs::Show
FunctionEnd

; The choices become what the settings file gets: a value that differs from the file's, "-"
; where the file has a line and Not set is chosen, empty where nothing changes.
Function PcPageLeave
  SendMessage $DriveList ${CB_GETCURSEL} 0 0 $R0
  ${If} $R0 <= 0
    StrCpy $Drive ""
    ${If} $FileDrive != ""
      StrCpy $Drive "-"
    ${EndIf}
  ${Else}
    IntOp $R0 $R0 - 1
    StrCpy $Drive "ABCDEFGHIJKLMNOPQRSTUVWXYZ" 1 $R0
    ${If} $Drive S== $FileDrive
      StrCpy $Drive ""
    ${EndIf}
  ${EndIf}
  SendMessage $PcList ${CB_GETCURSEL} 0 0 $R0
  ${If} $R0 <= 0
    StrCpy $Pc ""
    ${If} $FilePc != ""
      StrCpy $Pc "-"
    ${EndIf}
  ${Else}
    StrCpy $Pc $R0
    ${If} $Pc S== $FilePc
      StrCpy $Pc ""
    ${EndIf}
  ${EndIf}
FunctionEnd

; The finish page's もじたん. A set-up that UAC elevated runs with the administrator's rights,
; and a program it started would too, without the pupil account's mapped drives: then
; Explorer, which runs as the person logged on, starts it. Where the set-up runs with the
; rights it was started with (UAC off, or no UAC) it starts the program itself.
Function StartPupilProgram
  StrCpy $R1 0
  System::Call 'kernel32::GetCurrentProcess() p .r0'
  System::Call 'advapi32::OpenProcessToken(p r0, i 8, *p .r1) i .r2' ; TOKEN_QUERY
  ${If} $2 <> 0
    ; TokenElevationType: 2 elevated by UAC
    System::Call 'advapi32::GetTokenInformation(p r1, i 18, *i .R1, i 4, *i .r3) i .r2'
    System::Call 'kernel32::CloseHandle(p r1)'
  ${EndIf}
  ClearErrors
  ${If} $R1 = 2
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\mojitan.exe"'
  ${Else}
    Exec '"$INSTDIR\mojitan.exe"'
  ${EndIf}
  ${If} ${Errors}
    Push "the finish page could not start $INSTDIR\mojitan.exe"
    Call Log
  ${EndIf}
FunctionEnd

; The callbacks after the sections they select.
Function .onInit
  SetShellVarContext all
  SetRegView 64
  Call ReadOptions
  Push "${SETTINGS_FILE}"
  Call ReadPcSettings
  UserInfo::GetAccountType
  Pop $R0
  ${If} $R0 != "Admin"
    !insertmacro MOJITAN_FAIL "" ${EXIT_NOT_ADMINISTRATOR} "$(NotAdmin)"
  ${EndIf}
  ; The teacher's part with /TEACHER, and on an upgrade of a PC that has it.
  ${If} $Teacher = 1
  ${OrIf} ${FileExists} "$INSTDIR\mojitan-teacher.exe"
    !insertmacro SelectSection ${SecTeacher}
  ${EndIf}
  StrCpy $ExitCode 0
FunctionEnd

Function .onInstFailed
  ${If} $ExitCode = 0
    StrCpy $ExitCode ${EXIT_FILE_NOT_WRITTEN}
    Push "exit $ExitCode: $(FileNotWritten)"
    Call Log
  ${EndIf}
  SetErrorLevel $ExitCode
FunctionEnd

Function .onInstSuccess
  Push "installed ${MOJITAN_VERSION} into $INSTDIR"
  Call Log
FunctionEnd

; ---------------------------------------------------------------- the uninstaller

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  StrCpy $Purge 0
  !insertmacro MOJITAN_SILENT_OPTION
  ${GetParameters} $R0
  ${Do}
    !insertmacro MOJITAN_NEXT_OPTION
    ${If} $R1 == ""
      ${ExitDo}
    ${EndIf}
    ${If} $R1 == "/S"
    ${OrIf} $R1 == "/NCRC"
    ${ElseIf} $R1 == "/PURGE"
      StrCpy $Purge 1
    ${Else}
      !insertmacro MOJITAN_FAIL "un." ${EXIT_BAD_COMMAND_LINE} "$(BadOption) $R1"
    ${EndIf}
  ${Loop}
  UserInfo::GetAccountType
  Pop $R0
  ${If} $R0 != "Admin"
    !insertmacro MOJITAN_FAIL "un." ${EXIT_NOT_ADMINISTRATOR} "$(NotAdmin)"
  ${EndIf}
  ; Started in the program folder (_?=, as Apps & features and the roll-out do), the
  ; uninstaller cannot remove its own file while it runs: it starts a copy of itself from
  ; the temporary folder, waits for the copy's exit code and ends with it; the copy removes
  ; everything, then this file once this program has ended.
  ${If} "$EXEDIR" == "$INSTDIR"
    InitPluginsDir
    CopyFiles /SILENT "$EXEPATH" "$PLUGINSDIR\uninstall.exe"
    ${GetParameters} $R0
    ClearErrors
    Exec '"$PLUGINSDIR\uninstall.exe" $R0 _?=$INSTDIR'
    ${If} ${Errors}
      Push "exit ${EXIT_FILE_NOT_WRITTEN}: $PLUGINSDIR\uninstall.exe could not be started"
      Call un.Log
      SetErrorLevel ${EXIT_FILE_NOT_WRITTEN}
      Quit
    ${EndIf}
    ${IfNot} ${Silent}
      Quit ; the copy shows its own pages; nobody waits for a code
    ${EndIf}
    StrCpy $R1 ""
    ${Do}
      Sleep 100
      ${If} ${FileExists} "$PLUGINSDIR\${EXIT_CODE_FILE}"
        FileOpen $R2 "$PLUGINSDIR\${EXIT_CODE_FILE}" r
        FileRead $R2 $R1
        FileClose $R2
        ${ExitDo}
      ${EndIf}
      ; a copy that ended without a code can be deleted
      ClearErrors
      Delete "$PLUGINSDIR\uninstall.exe"
      ${IfNot} ${Errors}
      ${AndIfNot} ${FileExists} "$PLUGINSDIR\${EXIT_CODE_FILE}"
        StrCpy $R1 ${EXIT_FILE_NOT_WRITTEN}
        Push "exit $R1: the uninstaller's copy ended without an exit code"
        Call un.Log
        ${ExitDo}
      ${EndIf}
    ${Loop}
    SetErrorLevel $R1
    Quit
  ${EndIf}
  StrCpy $ExitCode 0
FunctionEnd

; The copy's exit code for the program that waits for it, in the copy's own folder
; (written whole, then renamed).
Function un.WriteExitCode
  FileOpen $R2 "$EXEDIR\${EXIT_CODE_FILE}.new" w
  FileWrite $R2 $ExitCode
  FileClose $R2
  Rename "$EXEDIR\${EXIT_CODE_FILE}.new" "$EXEDIR\${EXIT_CODE_FILE}"
FunctionEnd

Function un.onUninstFailed
  ${If} $ExitCode = 0
    StrCpy $ExitCode ${EXIT_FILE_NOT_WRITTEN}
    Push "exit $ExitCode: the removal did not complete"
    Call un.Log
  ${EndIf}
  SetErrorLevel $ExitCode
  Call un.WriteExitCode
FunctionEnd

Function un.onUninstSuccess
  Call un.WriteExitCode
  ; The uninstaller's own file in the program folder goes once the program that started
  ; this copy has ended (a few tenths of a second), then the folder if nothing else is in it.
  ${ForEach} $R3 1 100 + 1
    ClearErrors
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  RMDir "$INSTDIR"
  ; this copy's own file and folder, at the next restart
  Delete /REBOOTOK "$EXEPATH"
  RMDir /REBOOTOK "$EXEDIR"
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  SetRegView 64
  !insertmacro MOJITAN_RUNNING_CHECK
  ${If} $R9 != ""
    StrCpy $ExitCode ${EXIT_PROGRAM_RUNNING}
    Push "exit $ExitCode: $(InUse) $R9"
    Call un.Log
    MessageBox MB_ICONSTOP|MB_OK "$(InUse) $R9" /SD IDOK
    SetErrorLevel $ExitCode
    Abort
  ${EndIf}
  Call un.RemoveListed
  ${If} $RemoveFailures < 0
    StrCpy $ExitCode ${EXIT_LIST_DAMAGED}
    Push "exit $ExitCode: $(ListDamaged) $INSTDIR\${MOJITAN_FILE_LIST}"
    Call un.Log
    MessageBox MB_ICONSTOP|MB_OK "$(ListDamaged) $INSTDIR\${MOJITAN_FILE_LIST}" /SD IDOK
    SetErrorLevel $ExitCode
    Abort
  ${EndIf}
  ${If} $RemoveFailures > 0
    ; still registered, so the uninstaller can run again once the files are free
    StrCpy $ExitCode ${EXIT_FILES_REMAIN}
    Push "exit $ExitCode: $(FilesRemain)"
    Call un.Log
    MessageBox MB_ICONSTOP|MB_OK "$(FilesRemain)" /SD IDOK
    SetErrorLevel $ExitCode
    Abort
  ${EndIf}
  Delete "$INSTDIR\${MOJITAN_FILE_LIST}"
  ; uninstall.exe goes after the section, once it no longer runs
  ClearErrors
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${MENU_FOLDER}\もじたん.lnk"
  Delete "$SMPROGRAMS\${MENU_FOLDER}\もじたん（先生）.lnk"
  Delete "$SMPROGRAMS\${MENU_FOLDER}\もじたん（プリント）.lnk"
  RMDir "$SMPROGRAMS\${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The settings stay for a later installation unless /PURGE; the class share's results are
  ; the class's, on the server, and never touched.
  ${If} $Purge = 1
    Delete "${SETTINGS_FILE}"
    Delete "${SETTINGS_FILE}.new"
    RMDir "${SETTINGS_FOLDER}"
  ${EndIf}
  Push "removed $INSTDIR"
  Call un.Log
SectionEnd
