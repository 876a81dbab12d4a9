#!/bin/bash
# Whole-process figures of the terminal front end: generated knowledge bases consulted or checked
# by `vornik --console`, time and peak memory from /usr/bin/time. The files, the fact file among
# them, live in a folder on the disk of the given folder (the build folder by default).
# Usage: bench/whole_process.sh path/to/vornik [folder]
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

run() {  # label, arguments of vornik
  local label=$1; shift
  rm -f "$dir"/*.dtb
  /usr/bin/time -f "%e %M" -o "$dir/time" "$vornik" "$@" > "$dir/out" 2> "$dir/err" || true
  read -r seconds kb < "$dir/time"
  local solved=no
  grep -q "с уверенностью" "$dir/out" && solved=yes
  printf '%-26s %8.3f s %8.1f MB  solution: %s\n' "$label" "$seconds" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$solved"
}

for n in 1000 10000 100000; do
  chain "$n" > "$dir/chain$n.klb"
  run "chain of $n rules" --console "$dir/chain$n.klb" --goal г
done
# The same chain when the run keeps what a person could ask for: the trace (written to a file)
# and the explanations (printed). A scripted run without them makes neither.
run "chain of 100000, kept" --console "$dir/chain100000.klb" --goal г --trace "$dir/trace.txt" --explain
wide 10000 > "$dir/wide.klb"
run "last of 10000 candidates" --console "$dir/wide.klb" --goal г
load 100000 > "$dir/load.klb"
run "load of 100000 rules" --check "$dir/load.klb"
