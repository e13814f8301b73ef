# The file type end to end: the first start registers ".vtm" with the shell; an index
# file opened through the shell, and the shell's exact command line, start its show.

win_make_picture blue.png 400 300 '#0000FF' '#FFFFFF'
win_write_index opened "False,3,False,0," blue.png

win_start_show 'C:\tests\opened.vtm'
win_wait_show_window
win_key Escape
win_expect_exit 0

# The user's own classes hold the keys, so that a user without administrator rights can
# register; the classes root, where Wine's shell looks, shows them.
for root in 'HKCU\Software\Classes' HKCR; do
  command=$(wine reg query "$root\VistramaIndexFile\shell\open\command" /ve 2>/dev/null | tr -d '\r')
  grep -qF '"C:\Vistrama\Vistrama.exe" "%1"' <<<"$command" ||
    win_fail "the open command in $root reads: $command"
done
win_pass "the first start registered the open command in the user's classes"

# Opens opened.vtm through the shell, as a double-click in Explorer does: its show of one
# blue picture comes up, and ends with Esc.
open_through_shell() {
  wine start 'C:\tests\opened.vtm' >/dev/null 2>&1 || win_fail "the shell did not open the file"
  SHOW_PID=
  win_wait_show_window
  win_expect_pixels "400 300 #0000FF"
  win_key Escape
  win_wait_no_window '^VistramaForm'
}

open_through_shell
win_pass "opening an index file through the shell starts its show"

# A file on a network share, named \\server\share\... (Wine serves such a share from
# its dosdevices/unc folder): the shell hands its path over in quotes.
mkdir -p "$WINEPREFIX/dosdevices/unc/nas"
ln -sfn "$WIN_TESTS" "$WINEPREFIX/dosdevices/unc/nas/photos"
cp "$WIN_TESTS/opened.vtm" "$WIN_TESTS/台北.vtm"
wine "$WIN_PROBE" run '"C:\Vistrama\Vistrama.exe" "\\nas\photos\台北.vtm"' >/dev/null 2>&1 ||
  win_fail "the launcher could not start the program"
win_wait_show_window
win_expect_pixels "400 300 #0000FF"
win_key Escape
win_wait_no_window '^VistramaForm'
win_pass "an index file on a network share opens the show it names"

# Names in Chinese reach the files through UTF-16 all the way, and an index written in
# Big5 on a Traditional Chinese system gives its caption as written.
win_make_picture 綠.png 400 300 '#00FF00' '#FFFFFF'
printf 'False,3,False,0,\r\n\\tests\\pictures,\r\n綠.png,"綠色的圖"\r\n' |
  iconv -f UTF-8 -t BIG5 >"$WIN_TESTS/展示.vtm"
wine "$WIN_PROBE" run '"C:\Vistrama\Vistrama.exe" "C:\tests\展示.vtm"' >/dev/null 2>&1 ||
  win_fail "the launcher could not start the program"
win_wait_show_window
win_expect_pixels "400 300 #00FF00"
xdotool mousemove 400 300
win_wait_window '^tooltips_class32 \| 綠色的圖 \|' >/dev/null
win_key Escape
win_wait_no_window '^VistramaForm'
win_pass "the shell's quoted command line opens the show it names, Chinese names and all"

# Unpacked in Downloads, started there, then moved: the file type named the Downloads
# folder, and the moved program's next start registers its own.
for key in 'HKCU\Software\Classes\.vtm' 'HKCU\Software\Classes\VistramaIndexFile' \
  'HKLM\Software\Classes\.vtm' 'HKLM\Software\Classes\VistramaIndexFile'; do
  wine reg delete "$key" /f >/dev/null 2>&1 || true
done
downloads="$WINEPREFIX/drive_c/users/Downloads/Vistrama"
mkdir -p "$downloads"
cp "$WINEPREFIX/drive_c/Vistrama/Vistrama.exe" "$downloads/"
wine 'C:\users\Downloads\Vistrama\Vistrama.exe' 'C:\tests\opened.vtm' >/dev/null 2>&1 &
SHOW_PID=$!
win_wait_show_window
win_key Escape
win_expect_exit 0
rm -rf "$WINEPREFIX/drive_c/users/Downloads"
win_start_show 'C:\tests\opened.vtm'
win_wait_show_window
win_key Escape
win_expect_exit 0
open_through_shell
win_pass "a program moved from where it registered registers its new folder"

# A Big5 file whose only Chinese is also UTF-8 (禮 is C2 A7) reads as UTF-8; a Chinese
# note on its folder record makes it Big5, as the README tells.
printf 'False,3,False,0,\r\n\\tests\\pictures,相片\r\n綠.png,"禮"\r\n' |
  iconv -f UTF-8 -t BIG5 >"$WIN_TESTS/禮.vtm"
wine "$WIN_PROBE" run '"C:\Vistrama\Vistrama.exe" "C:\tests\禮.vtm"' >/dev/null 2>&1 ||
  win_fail "the launcher could not start the program"
win_wait_show_window
xdotool mousemove 400 300
win_wait_window '^tooltips_class32 \| 禮 \|' >/dev/null
win_key Escape
win_wait_no_window '^VistramaForm'
win_pass "a Big5 file with a Chinese folder note reads as Big5"
