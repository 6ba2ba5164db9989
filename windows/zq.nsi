; The installer: zq for the player alone (no administrator needed), in the
; player's own programs folder, with a Start menu shortcut that keeps the
; high scores in %APPDATA%\zq and an uninstaller that leaves them there.
; makensis -DVERSION=... -DFILES=<folder with zq.exe, zq.com, LICENSE.txt,
; README.txt> -DOUTFILE=... zq.nsi
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

Name "zq"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\zq"
InstallDirRegKey HKCU "Software\zq" "InstallDir"
Icon "${ICON}"
UninstallIcon "${ICON}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "zq"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "zq installer"
VIAddVersionKey "LegalCopyright" "Copyright the zq authors, MIT licence"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zq"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${FILES}\LICENSE.txt"

Section "zq"
  SetOutPath "$INSTDIR"
  File "${FILES}\zq.exe"
  File "${FILES}\zq.com"
  File "${FILES}\LICENSE.txt"
  File "${FILES}\README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\zq.lnk" "$INSTDIR\zq.exe" "--user-folder" "$INSTDIR\zq.exe" 0
  WriteRegStr HKCU "Software\zq" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "zq"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "the zq authors"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zq.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The player's high scores in %APPDATA%\zq stay.
Section "Uninstall"
  Delete "$SMPROGRAMS\zq.lnk"
  Delete "$INSTDIR\zq.exe"
  Delete "$INSTDIR\zq.com"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\zq"
SectionEnd
