#!/usr/bin/env bash
# Whole runs of mirvex against yardsticks, side by side in one run:
# - wall time, as medians of paired runs (bench/paired_runs.c takes the
#   commands in turn, so a change in the machine's load falls on all alike),
#   each figure a ratio to a floor program and to cp, with the spread of
#   the ratios (the middle half of the rounds);
# - executed instructions (callgrind) at 1 byte, 1 KB and 64 KB;
# - the peak memory of -ip on a 100 MB variable file;
# - with other builds of mirvex named after the rounds (the .deb's binary,
#   a static binary without PIE), their start-up against the first: paired
#   runs and instructions of -ic on a 1-byte text, where start-up is nearly
#   the whole run, and on the 65509-byte text.
# The floors are static C programs built here: floor_once reads a file in
# one call and writes it in one (the least a small conversion can cost),
# floor_loop copies through a page-aligned 1 MiB block (the least a large
# one can cost, since every byte must pass through the program).
# Usage: bench/compare.sh [path/to/mirvex] [rounds for small files, default 300] [other mirvex...]
set -euo pipefail

bench=$(cd "$(dirname "$0")" && pwd)
mirvex=$(realpath "${1:-build/mirvex}")
rounds=${2:-300}
others=()
for other in "${@:3}"; do others+=("$(realpath "$other")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cc -O2 -static -o floor_once.built "$bench/floor_once.c"
cc -O2 -static -o floor_loop.built "$bench/floor_loop.c"
cc -O2 -o paired_runs "$bench/paired_runs.c"
printf 'int main(void) { return 0; }\n' > empty.c
cc -O2 -static -o empty empty.c
# Every program timed is a copy made the same way: a file fresh from the
# linker starts some 30 microseconds slower than a copy of it.
cp floor_once.built floor_once
cp floor_loop.built floor_loop
cp "$mirvex" mirvex
mirvex=$PWD/mirvex

# A 65509-byte PC text of short CR LF lines, its first 1 KB and 1 byte,
# and a 100 MB variable file.
python3 - <<'PY'
import random
random.seed(7)
words = "the motion of a body under constant force is described by v = a*t + v0".split()
text = bytearray()
while len(text) < 65509:
    text += " ".join(random.choice(words) for _ in range(random.randint(3, 11))).encode() + b"\r\n"
text = text[:65509]
if text[-1:] == b"\r":
    text[-1:] = b"."  # a CR at the very end would gain a line mark
open("notes.txt", "wb").write(text)
open("notes-1k.txt", "wb").write(text[:1024])
open("notes-1b.txt", "wb").write(b"x")
# A 64 KB UTF-8 text of French, German and English notes with LF line
# ends, about one character in sixteen beyond ASCII, as -u and -l take it.
words = ("the motion of a body under constant force is described by v = a t + v0 and its energy "
         "la vitesse d'un corps soumis à une force constante est décrite par la loi de Newton "
         "die Geschwindigkeit eines Körpers unter konstanter Kraft für alle Zeiten ist gleich "
         "π ≤ θ x\u0305 ≥ √ ∞ °C é è à ü ö ä").split()
utf8 = ""
while len(utf8.encode()) < 65000:
    utf8 += " ".join(random.choice(words) for _ in range(random.randint(4, 11))) + "\n"
open("utf8.txt", "w", encoding="utf-8").write(utf8)
# 64 KB of the same notes with CR LF line ends and characters the
# calculator lacks (curly quotes, one half), which -u refuses; and a
# Windows-1252 text of 64 KB with curly quotes, dashes and euro signs,
# which -u refuses too: the failed -ic runs whose advice is measured.
lacking = ""
for word in (words + "it’s “quoted” ½".split()) * 1000:
    if len(lacking.encode()) >= 65000:
        break
    lacking += word + ("\r\n" if random.random() < 0.1 else " ")
open("lacking.txt", "w", encoding="utf-8", newline="").write(lacking)
latin = ("the motion of a body under constant force “quoted” – 5€ été à la Körper für "
         "la vitesse d'un corps soumis à une force").split()
windows = ""
while len(windows.encode("cp1252")) < 65000:
    windows += " ".join(random.choice(latin) for _ in range(random.randint(4, 11))) + "\r\n"
open("windows.txt", "wb").write(windows.encode("cp1252"))
# 100 MB: a header, then lines in calculator form, without a terminator.
line = b"a line of notes on a calculator, with its end\r "
with open("huge.89t", "wb") as f:
    f.write(b"*" * 91)
    for _ in range(100_000_000 // len(line)):
        f.write(line)
PY
for size in 1b 1k; do "$mirvex" -ic notes-$size.txt -o notes-$size.89t > /dev/null; done
"$mirvex" -ic notes.txt -o notes.89t > /dev/null
"$mirvex" -ic utf8.txt -u -o utf8.89t > /dev/null

# versus NAME ROUNDS MIRVEX FLOOR CP: the median wall time of each and the
# ratios of mirvex to the floor and to cp, median and middle half.
versus() {
  ./paired_runs "$2" $(($2 / 10 + 3)) "$3" "$4" "$5" > times.txt
  python3 - "$1" "${4%% *}" times.txt <<'PY'
import statistics, sys
name, floor, path = sys.argv[1], sys.argv[2].lstrip("./"), sys.argv[3]
rounds = [[int(t) for t in line.split()] for line in open(path)]
def ms(i):
    return statistics.median(r[i] for r in rounds) / 1e6
def ratio(i):
    q = statistics.quantiles([r[0] / r[i] for r in rounds], n=4)
    return f"{q[1]:.3f} ({q[0]:.3f} to {q[2]:.3f})"
print(f"{name}: {ms(0):.3f} ms\n"
      f"    {floor} {ms(1):.3f} ms, ratio {ratio(1)}\n"
      f"    cp {ms(2):.3f} ms, ratio {ratio(2)}")
PY
}

echo "== wall time: medians of $rounds paired runs (30 for 100 MB); ratio median (middle half)"
versus "mirvex -ic, 65509-byte text" "$rounds" \
  "$mirvex -ic notes.txt -o out" "./floor_once notes.txt out" "cp notes.txt out"
versus "mirvex -ip, its variable file" "$rounds" \
  "$mirvex -ip notes.89t -o out" "./floor_once notes.89t out" "cp notes.89t out"
versus "mirvex -ip, 100 MB variable file" 30 \
  "$mirvex -ip huge.89t -o out" "./floor_loop huge.89t out" "cp huge.89t out"

# against NAME ROUNDS WITH WITHOUT: the median wall time of a run with
# the options against the same run without them.
against() {
  ./paired_runs "$2" $(($2 / 10 + 3)) "$3" "$4" > times.txt
  python3 - "$1" times.txt <<'PY'
import statistics, sys
rounds = [[int(t) for t in line.split()] for line in open(sys.argv[2])]
q = statistics.quantiles([r[0] / r[1] for r in rounds], n=4)
print(f"{sys.argv[1]}: {statistics.median(r[0] for r in rounds) / 1e6:.3f} ms against "
      f"{statistics.median(r[1] for r in rounds) / 1e6:.3f} ms, "
      f"ratio {q[1]:.3f} ({q[0]:.3f} to {q[2]:.3f})")
PY
}

echo "== UTF-8 and LF line ends: 64 KB of notes, with the options against the same run without"
against "mirvex -ic -u" "$rounds" "$mirvex -ic utf8.txt -u -o out" "$mirvex -ic utf8.txt -o out"
against "mirvex -ic -u -l" "$rounds" "$mirvex -ic utf8.txt -u -l -o out" "$mirvex -ic utf8.txt -o out"
against "mirvex -ip -u, its file" "$rounds" "$mirvex -ip utf8.89t -u -o out" "$mirvex -ip utf8.89t -o out"
against "mirvex -ip -u -l" "$rounds" "$mirvex -ip utf8.89t -u -l -o out" "$mirvex -ip utf8.89t -o out"

echo "== replacing an existing file, synced before its rename, against writing a new file"
python3 - "$mirvex" "$rounds" <<'PY'
import os, random, statistics, subprocess, sys, time
mirvex, rounds = sys.argv[1], int(sys.argv[2])
def once(replace):
    if os.path.exists("new.89t"):
        os.unlink("new.89t")
    output = "kept.89t" if replace else "new.89t"
    start = time.perf_counter_ns()
    subprocess.run([mirvex, "-ic", "notes.txt", "-o", output], input=b"y",
                   stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter_ns() - start
open("kept.89t", "wb").write(b"old")
times = {True: [], False: []}
for _ in range(rounds):
    for replace in random.sample([True, False], 2):
        times[replace].append(once(replace))
replaced, new = (statistics.median(times[k]) / 1e6 for k in (True, False))
print(f"replace: {replaced:.3f} ms, new file: {new:.3f} ms, ratio {replaced / new:.2f}")
PY

echo "== executed instructions (callgrind)"
if command -v valgrind > /dev/null; then
  count() {
    rm -f out
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 > /dev/null |
      sed -n 's/.*Collected : //p'
  }
  printf 'static empty program: %s\n' "$(count ./empty)"
  for size in 1b 1k ""; do
    txt=notes${size:+-$size}.txt var=notes${size:+-$size}.89t
    printf '%s bytes: -ic %s, -ip %s; floor_once %s and %s; cp %s and %s\n' \
      "$(stat -c %s "$txt")" "$(count "$mirvex" -ic "$txt" -o out)" \
      "$(count "$mirvex" -ip "$var" -o out)" "$(count ./floor_once "$txt" out)" \
      "$(count ./floor_once "$var" out)" "$(count cp "$txt" out)" "$(count cp "$var" out)"
  done
else
  echo "valgrind not installed: instruction counts skipped"
fi

echo "== the advice of a failed -ic of 64 KB: instructions of the run, and of the run without its advice"
if command -v valgrind > /dev/null && command -v callgrind_annotate > /dev/null; then
  # The advice is what the run spends in the adviser (its fixes tried, its
  # note); the rest is the conversion that failed, and the run around it.
  advised() {
    rm -f out
    valgrind --tool=callgrind --callgrind-out-file=advice.out "$mirvex" "$@" -o out \
      > /dev/null 2> advice.err || true
    local total advice
    total=$(sed -n 's/.*Collected : //p' advice.err)
    advice=$(callgrind_annotate --inclusive=yes advice.out 2> /dev/null |
      grep -E 'Adviser::(decided|tell)\(' | awk '{gsub(",", "", $1); s += $1} END {print s + 0}')
    python3 -c "t, a = $total, $advice; print(f'$*: {t} with its advice, {t - a} without: {t / (t - a):.2f} times')"
  }
  advised -ic lacking.txt -u
  advised -ic lacking.txt -w
  advised -ic windows.txt -u
  advised -ic windows.txt -w
else
  echo "valgrind not installed: the advice's instructions skipped"
fi

echo "== peak resident memory, -ip of a 100 MB variable file"
peak() {  # the command's maximum resident set size
  rm -f out
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "$2: %M KiB" "$1" "${@:3}" 2>&1 > /dev/null
  else
    echo "GNU time not installed (apt-get install time): skipped"
  fi
}
peak "$mirvex" mirvex -ip huge.89t -o out
peak ./floor_loop floor_loop huge.89t out
peak cp cp huge.89t out

if [ ${#others[@]} -gt 0 ]; then
  echo "== start-up of other builds against $(basename "$1"): -ic, the other build's time over this one's"
  n=0
  for other in "${others[@]}"; do
    n=$((n + 1))
    cp "$other" "other$n"
    against "$other, 1 byte" "$rounds" "./other$n -ic notes-1b.txt -o out" "$mirvex -ic notes-1b.txt -o out"
    against "$other, 65509 bytes" "$rounds" "./other$n -ic notes.txt -o out" "$mirvex -ic notes.txt -o out"
    if command -v valgrind > /dev/null; then
      printf '  instructions, 1 byte: %s against %s\n' "$(count "./other$n" -ic notes-1b.txt -o out)" \
        "$(count "$mirvex" -ic notes-1b.txt -o out)"
    fi
  done
fi
