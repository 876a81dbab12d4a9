#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The terminal program as a shell user scripts it: answers from every kind of input a shell
# gives, the trace to standard output however it is named, comment files beside the knowledge
# base or in the current folder, and the locale's separator that only Qt knows.
# Usage: streams_test.sh VORNIK
set -u
vornik=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failed=0

fail() {
    echo "FAILED: $*" >&2
    failed=1
}

# Text in cp1251 with CR LF, as the editor writes it.
cp1251() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1251; }

mkdir sub
cp1251 'TITLE=Т' 'COMPANY=К' 'Frame=Цель' '  Parent:' '  Ответ: ()' 'EndF' \
    'Frame=Ф' '  Parent:' '  Цвет [Какой цвет?] {pic.bmp}: (красный; зелёный)' 'EndF' \
    'Rule 1' '  EQ(Ф.Цвет; зелёный)' 'Do' '  =(Ответ; да) 100' 'EndR' > sub/kb.klb
run() { "$vornik" --console sub/kb.klb --goal ответ "$@"; }
solution='ответ = да с уверенностью 100 %'

# Answers: each form must give the answer "2" (зелёный) and so the solution.
printf '2\n' > answers.txt
mkfifo fifo
answer_forms=(
    'file|run --answers answers.txt'
    'dash from a pipe|printf "2\n" | run --answers -'
    '/dev/stdin from a pipe|printf "2\n" | run --answers /dev/stdin'
    'process substitution|run --answers <(printf "2\n")'
    'named FIFO|{ printf "2\n" > fifo & } ; run --answers fifo'
)
for form in "${answer_forms[@]}"; do
    name=${form%%|*}
    out=$(eval "${form#*|}" 2> err.txt)
    code=$?
    [[ $code == 0 ]] || fail "answers from $name: exit $code: $(cat err.txt)"
    [[ $out == *"$solution"* ]] || fail "answers from $name: no solution line in: $out"
done
[[ -e ./- ]] && fail 'a file named "-" was made'

out=$(run --answers /dev/null 2> err.txt)
code=$?
[[ $code == 0 && $out != *"$solution"* ]] || fail "/dev/null: exit $code, output: $out"
grep -q 'Ответы закончились' err.txt || fail "/dev/null gives no answers: $(cat err.txt)"

run --answers /dev/zero > out.txt 2> err.txt
code=$?
[[ $code == 1 ]] || fail "/dev/zero: exit $code"
grep -q 'Файл ответов слишком велик: /dev/zero' err.txt || fail "/dev/zero at the cap: $(cat err.txt)"

# The trace: to standard output after the solution lines, however standard output is named,
# with nothing renamed over the file the shell redirected it to. "-" is standard output as the
# solution lines are (UTF-8); a file name, even one of standard output, gets the trace file's
# cp1251.
proved_utf8='ДОКАЗЫВАЕТСЯ Правило 1'
proved_cp1251=$(printf '%s' "$proved_utf8" | iconv -f UTF-8 -t CP1251)
for trace in - /dev/stdout /proc/self/fd/1 //proc/self/fd/1 /dev/../proc/self/fd/1; do
    rm -f out.txt
    proved=$proved_cp1251
    [[ $trace == - ]] && proved=$proved_utf8
    run --answers answers.txt --trace "$trace" > out.txt 2> err.txt
    code=$?
    [[ $code == 0 ]] || fail "--trace $trace: exit $code: $(cat err.txt)"
    grep -q "$solution" out.txt || fail "--trace $trace: solution lines lost"
    grep -a -q "$proved" out.txt || fail "--trace $trace: no trace in the output"
    [[ $(grep -n "$solution" out.txt | head -1 | cut -d: -f1) -lt $(grep -a -n "$proved" out.txt | head -1 | cut -d: -f1) ]] ||
        fail "--trace $trace: the trace comes before the solution"
    extra=$(ls -A | grep -v -x -e answers.txt -e fifo -e sub -e out.txt -e err.txt)
    [[ -z $extra ]] || fail "--trace $trace left: $extra"
done
run --answers answers.txt --trace /dev/stdout 2> err.txt | cat > out.txt
grep -q "$solution" out.txt && grep -a -q "$proved_cp1251" out.txt || fail "--trace /dev/stdout into a pipe: $(cat err.txt)"

# A comment file: beside the knowledge base first, then the current folder, which is named.
printf 'BM' > pic.bmp
out=$(run --answers answers.txt 2>&1)
[[ $out == *'Комментарий (рисунок): ./pic.bmp'* ]] || fail "comment from the current folder not named: $out"
printf 'BM' > sub/pic.bmp
out=$(run --answers answers.txt 2>&1)
[[ $out == *'Комментарий (рисунок): sub/pic.bmp'* ]] || fail "comment beside the knowledge base not preferred: $out"

# Qt knows locales the C library may lack: under them a decimal comma written by the editor
# still reads, and so does a point written elsewhere.
cp1251 'TITLE=Т' 'COMPANY=К' 'Frame=Цель' '  Parent:' '  Жар: ()' 'EndF' \
    'Frame=Ф' '  Parent:' '  Т [Какая?](лп): (низкая; высокая)' 'EndF' \
    'Rule 1' '  =(Ф.Т; высокая)' 'Do' '  =(Жар; да) 100' 'EndR' > ling.klb
for lower in '35,5' '35.5'; do
    cp1251 1 т "$lower" 41,5 3 2 низкая 100 50 0 высокая 0 50 100 > ling.lvd
    for loc in de_DE.UTF-8 uk_UA.UTF-8 C.UTF-8; do
        out=$(printf '41\n' | LC_ALL=$loc LANG=$loc "$vornik" --console ling.klb --goal жар --answers - 2>&1)
        code=$?
        [[ $code == 0 && $out == *'жар = да с уверенностью 100 %'* ]] || fail "lower end $lower under $loc: exit $code: $out"
    done
done

exit $failed
