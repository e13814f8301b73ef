# The installer: a silent install for the user into the user's programs folder, the
# sample show from the Start-menu shortcut's target, .vtm files opening with the
# installed program, and a silent uninstall that leaves no file and no key behind.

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

timeout 120 wine "$WIN_SETUP" /S >/dev/null 2>&1 || win_fail "the silent install failed"
for file in Vistrama.exe Index.vtm uninstall.exe samples/sunset.jpg samples/flower.png; do
  [[ -f "$installed_host/$file" ]] || win_fail "the install lacks $file"
done
head -n 1 "$installed_host/Index.vtm" | grep -qF "True,4,True,1,\"$installed\"" ||
  win_fail "the sample index names another folder: $(head -n 1 "$installed_host/Index.vtm")"
wine reg query "$uninstall_key" /v UninstallString 2>/dev/null | grep -qF "$installed\\uninstall.exe" ||
  win_fail "Apps & features has no uninstaller for Vistrama"
win_pass "a silent install puts the program into $installed, for the user"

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
