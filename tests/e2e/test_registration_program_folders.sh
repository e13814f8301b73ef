# Whatever bytes the program's folder holds, opening an index file from the desktop
# starts exactly that program: a copy of the program in each hostile folder registers
# the file type once, then `gio open` and the desktop entry's Exec line, read by the
# Desktop Entry rules, both start that copy with the file, and its show appears. Decoys
# planted where a lossy reading of the registered command would lead never run.
source "${VISTRAMA_E2E_LIB:?VISTRAMA_E2E_LIB must name tests/e2e/lib.sh}"

for tool in gio update-mime-database python3; do
  command -v "$tool" >/dev/null || {
    echo "SKIP: $tool is missing (libglib2.0-bin, shared-mime-info, python3)"
    exit 0
  }
done

e2e_registration_session folders

decoys_ran="$E2E_TMP/decoys-ran"
# An executable at PATH that only notes that it ran.
plant_decoy() {
  mkdir -p "$(dirname "$1")"
  printf '#!/bin/sh\necho ran >>"%s"\n' "$decoys_ran" >"$1"
  chmod 755 "$1"
}

# Starts, through the desktop entry's Exec line, the program it names with FILE, as the
# Desktop Entry rules read the line: the string escapes first, then the quoting, where
# a backslash escapes only " ` $ and itself; %f is the file and %% a percent sign.
exec_desktop_entry() {
  "$E2E_PYTHON" - "$1" "$2" <<'PYTHON'
import os, sys

entry, opened = sys.argv[1], sys.argv[2]
value, group = None, None
with open(entry, encoding="utf-8") as lines:
    for line in lines.read().split("\n"):
        if line.startswith("["):
            group = line.strip()
        elif group == "[Desktop Entry]" and "=" in line:
            key, _, rest = line.partition("=")
            if key.strip() == "Exec":
                value = rest.lstrip(" \t")
if value is None:
    sys.exit("no Exec key in " + entry)

escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
command, i = "", 0
while i < len(value):
    if value[i] == "\\":
        command += escapes[value[i + 1]]
        i += 2
    else:
        command += value[i]
        i += 1

argv, word, quoted, started, i = [], "", False, False, 0
while i < len(command):
    c = command[i]
    if c == '"':
        quoted, started = not quoted, True
    elif quoted and c == "\\" and command[i + 1] in '"`$\\':
        word += command[i + 1]
        i += 1
    elif not quoted and c in " \t\n":
        if started:
            argv.append(word)
        word, started = "", False
    elif c == "%":
        code = command[i + 1]
        word += {"%": "%", "f": opened}[code]
        started = True
        i += 1
    else:
        word += c
        started = True
    i += 1
if quoted:
    sys.exit("unclosed quote in " + repr(value))
if started:
    argv.append(word)
os.execv(argv[0], argv)
PYTHON
}

names=('back\slash' 'a" "b' "it's" 'dollar$HOME' 'back`id`quote' 'semi;colon' '100%f'
  $'new\nline' 'Café' '功課' $'Latin-1 caf\xe9')
for ((n = 0; n < ${#names[@]}; n++)); do
  name=${names[n]}
  shown=${name//$'\n'/\\n}
  folder="$folders/$name"
  mkdir -p "$folder"
  cp "$bin" "$folder/vistrama"
  copy="$folder/vistrama"
  # Beside the copy in any letter case, and where the registered command's Windows form
  # would lead: a\b as the folders a and b, a" "b cut at the quote.
  for decoy in VISTRAMA.EXE Vistrama.exe vistrama.exe; do plant_decoy "$folder/$decoy"; done
  plant_decoy "$folders/back/slash/Vistrama.exe"
  plant_decoy "$folders/back/slash/vistrama"
  plant_decoy "$folders/a"

  export XDG_DATA_HOME="$E2E_TMP/shell$n/data" XDG_CONFIG_HOME="$E2E_TMP/shell$n/config"
  timeout 60 "$copy" "$E2E_TMP/empty.vtm" >"$E2E_TMP/show.log" 2>&1 ||
    e2e_fail "the copy in \"$shown\" failed to start"
  entry="$XDG_DATA_HOME/applications/vistrama-vistramaindexfile.desktop"
  [[ -f "$entry" ]] || e2e_fail "the copy in \"$shown\" wrote no desktop entry"

  gio open "$trip" >"$E2E_TMP/gio.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_show_of "$copy" "$trip" "gio open" "$E2E_TMP/gio.log"
  e2e_expect_pixels "400 300 #FF0000" "10 10 #000000"
  e2e_end_show_with_escape

  exec_desktop_entry "$entry" "$trip" >"$E2E_TMP/exec.log" 2>&1 &
  E2E_PIDS+=($!)
  e2e_wait_show_of "$copy" "$trip" "the Exec line" "$E2E_TMP/exec.log"
  e2e_end_show_with_escape

  [[ ! -e "$decoys_ran" ]] || e2e_fail "a decoy ran for the folder \"$shown\""
  e2e_pass "from \"$shown\" the desktop starts exactly that copy"
done
