#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process figures of the terminal front end: generated knowledge bases consulted or checked
# by `vornik --console`, time and peak memory from /usr/bin/time. The files, the fact file among
# them, live in a folder on the disk of the given folder (the build folder by default).
# Usage: bench/whole_process.sh path/to/vornik [folder]
# When the build has bench/window_open beside it, the windows are measured too: the desktop shell
# and the editor opening generated bases offscreen, and the editor's edit, reload and save.
# (the generators alone, for other scripts: WHOLE_PROCESS_GENERATORS_ONLY=1 source it)
set -euo pipefail
vornik=${1:?path to vornik}
dir=$(mktemp -d "${2:-$(dirname "$0")/../build}/whole_process.XXXXXX")
trap 'rm -rf "$dir"' EXIT

# chain N: rule 1 needs П.С1, rule i concludes С(i-1) from Сi, Сn has a default value.
chain() {
  awk -v n="$1" 'BEGIN {
    print "Frame=Цель\r\n  Parent:\r\n  Г: (x)\r\nEndF\r\nFrame=П\r\n  Parent:\r"
    for (i = 1; i < n; i++) print "  С" i ": ()\r"
    print "  С" n ": (да)\r\nEndF\r\nRule 1\r\n  =(П.С1; да)\r\nDo\r\n  =(Цель.Г; x) 100\r\nEndR\r"
    for (i = 2; i <= n; i++) print "Rule " i "\r\n  =(П.С" i "; да)\r\nDo\r\n  =(П.С" i - 1 "; да) 100\r\nEndR\r"
  }' | iconv -f utf-8 -t cp1251
}
# wide N: N rules conclude the goal, only the last holds.
wide() {
  awk -v n="$1" 'BEGIN {
    print "Frame=Цель\r\n  Parent:\r\n  Г: (x)\r\nEndF\r\nFrame=П\r\n  Parent:\r\n  А: (v" n ")\r\nEndF\r"
    for (i = 1; i <= n; i++) print "Rule " i "\r\n  =(П.А; v" i ")\r\nDo\r\n  =(Цель.Г; x) 100\r\nEndR\r"
  }' | iconv -f utf-8 -t cp1251
}
# load N: 10,000 frames of five slots, N rules of three conditions (as bench_load generates).
load() {
  awk -v n="$1" 'BEGIN {
    print "TITLE=Сгенерированная база\r\nCOMPANY=Лаборатория\r\n\r\nFrame=Цель\r\n  Parent: \r\n  Диагноз: (грипп; ангина; простуда)\r\nEndF\r"
    f = 10000
    for (i = 0; i < f; i++) {
      print "\r\nFrame=Фрейм" i "\r\n  Parent: " (i > 0 ? "Фрейм" int(i / 2) : "") "\r"
      print "  Слот0 [Какая температура?](численный): ()\r\n  Слот1 [Есть ли кашель?] {kashel.txt}: (да; нет; не знаю)\r"
      print "  *Слот2: (значение)\r\n  Слот3(дата): ()\r\n  Слот4 [Цвет?]: (красный; зелёный; синий; жёлтый)\r\nEndF\r"
    }
    for (r = 0; r < n; r++) {
      print "\r\nRule " r + 1 "\r\n  GT(Фрейм" (r * 7) % f ".Слот0; 38) 70\r\n  EQ(Фрейм" (r * 7 + 13) % f ".Слот1; да)\r"
      print "  <>(Фрейм" (r * 7 + 26) % f ".Слот4; (" r % 10 "+2)*3)\r\nDo\r\n  =(Диагноз; грипп) 90\r\nEndR\r"
    }
  }' | iconv -f utf-8 -t cp1251
}
# gochain N: rule i (from 2) concludes П.Сi and `go`es to rule i+1; rule 1 starts the chain and
# then concludes the goal.
gochain() {
  awk -v n="$1" 'BEGIN {
    print "Frame=Цель\r\n  Parent:\r\n  Г: (x)\r\nEndF\r\nFrame=П\r\n  Parent:\r\n  А: (да)\r"
    for (i = 2; i <= n; i++) print "  С" i ": ()\r"
    print "EndF\r\nRule 1\r\n  =(П.А; да)\r\nDo\r\n  Go(П.А; правило 2)\r\n  =(Цель.Г; x) 100\r\nEndR\r"
    for (i = 2; i <= n; i++) {
      print "Rule " i "\r\n  =(П.А; да)\r\nDo\r\n  =(П.С" i "; да) 100\r"
      if (i < n) print "  Go(П.С" i "; правило " i + 1 ")\r"
      print "EndR\r"
    }
  }' | iconv -f utf-8 -t cp1251
}
# goself N: rule 2 proves itself again with `go` while its counter П.К is below N, and concludes
# the goal frame's slot Н twice each time, so that frame gains two entries a level.
goself() {
  awk -v n="$1" 'BEGIN {
    print "Frame=Цель\r\n  Parent:\r\n  Г: (x)\r\n  Н: (0)\r\nEndF\r\nFrame=П\r\n  Parent:\r\n  А: (да)\r\n  К(численный): (0)\r\nEndF\r"
    print "Rule 1\r\n  =(П.А; да)\r\nDo\r\n  Go(П.А; правило 2)\r\n  =(Цель.Г; x) 100\r\nEndR\r"
    print "Rule 2\r\n  LT(П.К; " n ")\r\n  <>(цель.Н; z)\r\nDo\r\n  =(П.К; #П.К+1) 100\r"
    print "  =(цель.Н; #П.К) 100\r\n  =(цель.Н; #П.К+1) 90\r\n  Go(П.К; правило 2)\r\nEndR\r"
  }' | iconv -f utf-8 -t cp1251
}
[ "${WHOLE_PROCESS_GENERATORS_ONLY:-}" = 1 ] && return 0

# editor MB: frames of five slots for half the size, then rules of three conditions, until the
# file holds MB megabytes (as bench_editor_memory generates; mawk counts the UTF-8 bytes, two for
# each Cyrillic letter, which cp1251 holds in one).
editor() {
  awk -v bytes="$(( $1 * 1024 * 1024 ))" 'BEGIN {
    printf "TITLE=Большая база\r\nCOMPANY=x\r\n"; n = 30
    for (f = 0; n < bytes / 2; f++) {
      s = "\r\nFrame=Фрейм" f "\r\n  Parent: \r\n  Кашель [Есть ли кашель?] {k.txt}: (да; нет; иногда)\r\n  Температура [Какая температура?](численный): ()\r\n  Самочувствие(лп): (плохое; хорошее)\r\n  Пол: (мужской)\r\n  Имя: ()\r\nEndF\r\n"
      printf "%s", s; t = s; h = gsub(/[\200-\377]/, "", t); n += length(s) - h / 2
    }
    for (r = 0; n < bytes; r++) {
      s = "\r\nRule " r + 1 "\r\n  GT(Фрейм" r ".Температура; 38) 50\r\n  EQ(Фрейм" r ".Кашель; да)\r\n  =(Фрейм" r ".Самочувствие; плохое)\r\nDo\r\n  =(Диагноз; грипп) 90\r\nEndR\r\n"
      printf "%s", s; t = s; h = gsub(/[\200-\377]/, "", t); n += length(s) - h / 2
    }
  }' | iconv -f utf-8 -t cp1251
}

run() {  # label, target, arguments of vornik
  local label=$1 target=$2; shift 2
  rm -f "$dir"/*.dtb
  /usr/bin/time -f "%e %U %S %M" -o "$dir/time" "$vornik" "$@" > "$dir/out" 2> "$dir/err" || true
  read -r seconds user system kb < <(tail -n 1 "$dir/time")
  local solved=no
  grep -q "с уверенностью" "$dir/out" && solved=yes
  # The processor time beside the wall clock: on a shared machine the clock also counts waiting.
  printf '%-30s %8.3f s (cpu %6.2f s) %8.1f MB  solution: %-3s  target: %s\n' "$label" "$seconds" \
    "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
    "$solved" "$target"
}

printf 'Frame=Ф\r\n  Parent:\r\n  С: (да)\r\nEndF\r\n' > "$dir/one.klb"
run "start-up floor (one frame)" "<= 12 MB" --check "$dir/one.klb"
for n in 1000 10000 100000 1000000; do
  chain "$n" > "$dir/chain$n.klb"
  case $n in
    1000) target="< 0.03 s" ;;
    100000) target="< 1 s, <= 64 MB" ;;
    1000000) target="<= 9.3 s, <= 492 MB" ;;
    *) target="-" ;;
  esac
  run "chain of $n rules" "$target" --console "$dir/chain$n.klb" --goal г
done
# The same chain when the run keeps what a person could ask for: the trace (written to a file)
# and the explanations (printed). A scripted run without them makes neither.
run "chain of 100000, kept" "-" --console "$dir/chain100000.klb" --goal г --trace "$dir/trace.txt" --explain
rm -f "$dir/chain1000000.klb" "$dir/trace.txt"
for n in 10000 300000; do
  wide "$n" > "$dir/wide.klb"
  run "last of $n candidates" "$([ "$n" = 10000 ] && echo "< 0.068 s" || echo "solved")" --console "$dir/wide.klb" --goal г
done
for n in 10000 100000; do
  gochain "$n" > "$dir/gochain.klb"
  run "go chain of $n" "$([ "$n" = 100000 ] && echo "< 1 s" || echo "linear")" --console "$dir/gochain.klb" --goal г
  goself "$n" > "$dir/goself.klb"
  run "go to itself, depth $n" "$([ "$n" = 100000 ] && echo "< 1 s" || echo "linear")" --console "$dir/goself.klb" --goal г
done
load 100000 > "$dir/load.klb"
run "load of 100000 rules" "<= 64 MB" --check "$dir/load.klb"

# The windows, offscreen: each command in a process of its own, beside `vornik --check` of the
# same file. "open" is the command's own time (choosing the file to the painted window); the
# peak is the whole process's, and "beyond" what it holds more than with a one-rule base open.
window_open=$(dirname "$vornik")/../../bench/window_open
[ -x "$window_open" ] || { echo "no $window_open: the windows are not measured"; exit 0; }
export QT_QPA_PLATFORM=offscreen
measure() {  # name of the figures, command...
  local name=$1; shift
  /usr/bin/time -f "%e %M" -o "$dir/time" "$@" > "$dir/$name.out" 2> "$dir/err" || { echo "failed: $*"; cat "$dir/$name.out" "$dir/err"; }
}
seconds_of() { awk -v what="$2" 'index($0, what) == 1 { print $(NF - 1) }' "$dir/$1.out"; }
read_time() { read -r wall kb < "$dir/time"; peak=$(awk -v k="$kb" 'BEGIN { printf "%.1f", k / 1024 }'); }

chain 1 > "$dir/one.klb"
measure floor "$window_open" shell "$dir/one.klb"; read_time; floor=$peak
printf 'desktop shell, one-rule base: process %.2f s, peak %s MB\n' "$wall" "$floor"
chain 100000 > "$dir/open_chain.klb"
load 400000 > "$dir/open_load.klb"
for base in "chain of 100000 rules:open_chain" "base of 400000 rules:open_load"; do
  label=${base%%:*} file="$dir/${base##*:}.klb"
  /usr/bin/time -f "%e %M" -o "$dir/time" "$vornik" --check "$file" > /dev/null 2>&1 || true
  read_time; check_s=$wall check_mb=$peak
  measure shell "$window_open" shell "$file"; read_time
  open_s=$(seconds_of shell "shell: open")
  printf 'desktop shell opens the %s: open %s s (target <= 2 x --check %s s = %s s); peak %s MB (target <= 2 x --check %s MB = %s MB), beyond the one-rule base %s MB\n' \
    "$label" "$open_s" "$check_s" "$(awk -v c="$check_s" 'BEGIN { print 2 * c }')" "$peak" "$check_mb" \
    "$(awk -v c="$check_mb" 'BEGIN { print 2 * c }')" "$(awk -v p="$peak" -v f="$floor" 'BEGIN { printf "%.1f", p - f }')"
done

editor 50 > "$dir/editor50.klb"
printf '0\r\n' > "$dir/editor50.lvd"
measure editor "$window_open" editor "$dir/editor50.klb"; read_time
printf 'editor opens a base of %s MB: open %s s (target < 5 s); peak %s MB (target < 800 MB)\n' \
  "$(awk -v b="$(stat -c %s "$dir/editor50.klb")" 'BEGIN { printf "%.1f", b / 1048576 }')" "$(seconds_of editor "editor: open")" "$peak"
editor 1 > "$dir/editor1.klb"
printf '0\r\n' > "$dir/editor1.lvd"
measure edit "$window_open" editor-edit "$dir/editor1.klb" "$dir/edited.klb"; read_time
printf 'editor, base of 1 MB: edit %s s, "Перезагрузить" %s s, save %s s, in all %s s (target < 2 s); peak %s MB\n' \
  "$(seconds_of edit "editor: typing")" "$(seconds_of edit "editor: reload")" "$(seconds_of edit "editor: save")" \
  "$(seconds_of edit "editor: edit, reload")" "$peak"
