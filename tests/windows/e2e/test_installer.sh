# The installer: a silent install for the user into the user's programs folder, the
# sample show from the Start-menu shortcut's target, .vtm files opening with the
# installed program, a running show that stops an install and an uninstall, a custom
# folder that a second run keeps, two copies with one entry, the Traditional Chinese
# pages up to "Run Vistrama", and a silent uninstall that leaves no file and no key.

classes_keys=('HKCU\Software\Classes\.vtm' 'HKCU\Software\Classes\VistramaIndexFile'
  'HKLM\Software\Classes\.vtm' 'HKLM\Software\Classes\VistramaIndexFile')
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vistrama'
# No registration of an earlier test: the installer's own is the one tried.
for key in "${classes_keys[@]}"; do wine reg delete "$key" /f >/dev/null 2>&1 || true; done

windows_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
local_app_data=$(windows_folder LOCALAPPDATA)
installed="$local_app_data\\Programs\\Vistrama"
installed_host=$(winepath -u "$installed" 2>/dev/null)
shortcut="$(windows_folder APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Vistrama.lnk"
shortcut_host=$(winepath -u "$shortcut" 2>/dev/null)

for file in COPYING.txt NOTICES.txt; do
  [[ -s "$WINEPREFIX/drive_c/Vistrama/$file" ]] || win_fail "the zip lacks $file"
done
timeout 120 wine "$WIN_SETUP" /S >/dev/null 2>&1 || win_fail "the silent install failed"
for file in Vistrama.exe Index.vtm uninstall.exe COPYING.txt NOTICES.txt samples/sunset.jpg \
  samples/flower.png; do
  [[ -f "$installed_host/$file" ]] || win_fail "the install lacks $file"
done
head -n 1 "$installed_host/Index.vtm" | grep -qF "True,4,True,1,\"$installed\"" ||
  win_fail "the sample index names another folder: $(head -n 1 "$installed_host/Index.vtm")"
wine reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -qF "$installed\\uninstall.exe" ||
  win_fail "Apps & features has no uninstaller for Vistrama"
win_pass "a silent install puts the program into $installed, for the user"

entry_value() { wine reg query "$uninstall_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { print $3 }'; }
wine reg query "$uninstall_key" /v Publisher 2>/dev/null | grep -qF 'Vistrama developers' ||
  win_fail "the entry names no publisher"
size=$(entry_value EstimatedSize)
((size > 100)) || win_fail "the entry's estimated size is $size"
grep -q 'GNU GENERAL PUBLIC LICENSE' "$installed_host/COPYING.txt" || win_fail "COPYING.txt holds no licence"
grep -q winpthreads "$installed_host/NOTICES.txt" || win_fail "NOTICES.txt lacks winpthreads"
for file in "$WIN_SETUP" "$installed_host/Vistrama.exe"; do
  version=$(wine "$WIN_PROBE" version "$(winepath -w "$file" 2>/dev/null)" 2>/dev/null | tr -d '\r')
  grep -q '^ProductName=Vistrama$' <<<"$version" && grep -q '^ProductVersion=0\.1' <<<"$version" &&
    grep -q '^CompanyName=Vistrama developers$' <<<"$version" ||
    win_fail "the version of $(basename "$file") reads: $version"
done
# The program's icon, in the installer too (not NSIS's own), with the sides that 125 %
# and 250 % scaling ask for.
for file in "$(winepath -w "$WIN_SETUP" 2>/dev/null)" "$installed\\Vistrama.exe"; do
  icons=" $(wine "$WIN_PROBE" icons "$file" 2>/dev/null | tr -d '\r' | tr '\n' ' ')"
  [[ "$icons" == *" 20 "*" 40 "* ]] || win_fail "the icon of $file has the sides$icons"
done
grep -aq '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true' "$WIN_SETUP" ||
  win_fail "the installer's manifest is not DPI-aware"
win_pass "the entry names its publisher and size, the licence and notices are there, both programs carry their version and icon"

target=$(wine "$WIN_PROBE" target "$shortcut" 2>/dev/null | tr -d '\r')
[[ "$target" == "$installed\\Vistrama.exe" ]] || win_fail "the Start-menu shortcut starts \"$target\""
wine "$target" >/dev/null 2>&1 &
SHOW_PID=$!
win_wait_show_window
sleep 1
win_windows | grep -q '^#32770' && win_fail "the sample show reported a failure"
import -window root "$WIN_TMP/sample.png"
[[ "$(win_pixel "$WIN_TMP/sample.png" 400 300)" != "#000000" ]] ||
  win_fail "the sample show shows no picture"
win_key Escape
win_expect_exit 0
win_pass "the Start-menu shortcut starts the sample show of the installed folder"

win_make_picture teal.png 400 300 '#008080' '#FFFFFF'
win_write_index installed "False,3,False,0," teal.png
wine reg query 'HKCU\Software\Classes\VistramaIndexFile\shell\open\command' /ve 2>/dev/null |
  grep -qF "\"$installed\\Vistrama.exe\" \"%1\"" || win_fail "the user's classes do not open .vtm"
wine start 'C:\tests\installed.vtm' >/dev/null 2>&1 || win_fail "the shell did not open the file"
SHOW_PID=
win_wait_show_window
win_expect_pixels "400 300 #008080"
win_key Escape
win_wait_no_window '^VistramaForm'
win_pass "an index file opened through the shell starts the installed program"

# A running show: the silent install and the uninstall fail, with a non-zero status, and
# change nothing.
wine "$installed\\Vistrama.exe" >/dev/null 2>&1 &
SHOW_PID=$!
win_wait_show_window
before=$(stat -c %Y "$installed_host/Index.vtm")
status=0
timeout 120 wine "$WIN_SETUP" /S >/dev/null 2>&1 || status=$?
[[ $status -ne 0 ]] || win_fail "a silent install over a running show reported success"
[[ "$(stat -c %Y "$installed_host/Index.vtm")" == "$before" ]] || win_fail "the install went on"
status=0
timeout 120 wine "$installed\\uninstall.exe" /S "_?=$installed" >/dev/null 2>&1 || status=$?
[[ $status -ne 0 ]] || win_fail "a silent uninstall under a running show reported success"
[[ -f "$installed_host/Vistrama.exe" && -e "$shortcut_host" ]] || win_fail "the uninstall went on"
wine reg query "$uninstall_key" >/dev/null 2>&1 || win_fail "the uninstall removed the entry"
win_key Escape
win_expect_exit 0
win_pass "a running show stops a silent install and uninstall, which fail and change nothing"

wine "$installed\\uninstall.exe" /S >/dev/null 2>&1 || win_fail "the silent uninstall failed"
# The uninstaller runs on from a copy of itself, so its end is seen in what it removes.
for ((i = 0; i < 300; i++)); do
  [[ -e "$installed_host" || -e "$shortcut_host" ]] || break
  sleep 0.1
done
[[ -e "$installed_host" ]] && win_fail "left behind: $(find "$installed_host" | head -n 5)"
[[ -e "$shortcut_host" ]] && win_fail "the Start-menu shortcut is left"
for key in "${classes_keys[@]}" "$uninstall_key"; do
  wine reg query "$key" >/dev/null 2>&1 && win_fail "the key $key is left"
done
win_pass "a silent uninstall leaves no file and no key"

# A folder of the user's choice (without blanks: "/D=" takes the rest of the command
# line, which Wine would quote): a second run offers it again and updates that copy.
custom='C:\users\自選Vistrama'
custom_host=$(winepath -u "$custom" 2>/dev/null)
timeout 120 wine "$WIN_SETUP" /S "/D=$custom" >/dev/null 2>&1 || win_fail "the install into $custom failed"
rm "$custom_host/NOTICES.txt"
timeout 120 wine "$WIN_SETUP" /S >/dev/null 2>&1 || win_fail "the second install failed"
[[ -f "$custom_host/NOTICES.txt" && ! -e "$installed_host" ]] ||
  win_fail "the second run did not install into $custom"
win_pass "a second run installs into the folder the first one chose"

# Two copies: the one installed last holds the entry, the shortcut and the file type, and
# removing the older one leaves them to it.
timeout 120 wine "$WIN_SETUP" /S "/D=$installed" >/dev/null 2>&1 || win_fail "the install into $installed failed"
wine "$custom\\uninstall.exe" /S "_?=$custom" >/dev/null 2>&1 || win_fail "the older copy's uninstall failed"
[[ -e "$shortcut_host" ]] || win_fail "removing the older copy removed the shortcut"
entry_location=$(wine reg query "$uninstall_key" /v InstallLocation 2>/dev/null | tr -d '\r')
grep -qF "$installed" <<<"$entry_location" || win_fail "the entry reads: $entry_location"
wine reg query 'HKCU\Software\Classes\VistramaIndexFile\shell\open\command' /ve 2>/dev/null |
  grep -qF "\"$installed\\Vistrama.exe\" \"%1\"" || win_fail "removing the older copy took the file type"
rm -rf "$custom_host"
win_pass "removing an older copy leaves the entry, the shortcut and the file type to the newer one"

# The pages, in Traditional Chinese: the licence, the folder, then "Run Vistrama".
wine "$WIN_SETUP" >/dev/null 2>&1 &
setup_pid=$!
win_wait_window '授權' >/dev/null
win_key Return
win_wait_window '目的資料夾|安裝位置' >/dev/null
win_key Return
win_wait_window '執行 Vistrama' >/dev/null
win_key Return
SHOW_PID=
win_wait_show_window
win_key Escape
win_wait_no_window '^VistramaForm'
wait "$setup_pid" || win_fail "the installer ended with status $?"
win_pass "the installer's pages are Traditional Chinese, and its last one runs Vistrama"

wine "$installed\\uninstall.exe" /S "_?=$installed" >/dev/null 2>&1 || win_fail "the last uninstall failed"
rm -f "$installed_host/uninstall.exe"
rmdir "$installed_host" 2>/dev/null || true
