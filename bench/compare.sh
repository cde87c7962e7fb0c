#!/usr/bin/env bash
# Whole runs of mirvex side by side with cp of the same file: wall time
# (hyperfine), executed instructions (callgrind) and the peak memory of -ip
# on a 100 MB variable file. Usage: bench/compare.sh [path/to/mirvex]
set -euo pipefail

mirvex=$(realpath "${1:-build/mirvex}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A 65509-byte PC text of short CR LF lines, and its variable file.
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
# 100 MB: a header, then lines in calculator form, without a terminator.
line = b"a line of notes on a calculator, with its end\r "
with open("huge.89t", "wb") as f:
    f.write(b"*" * 91)
    for _ in range(100_000_000 // len(line)):
        f.write(line)
PY
"$mirvex" -ic notes.txt -o notes.89t > /dev/null

# versus NAME RUNS COMMAND INPUT: hyperfine's mean for COMMAND against
# cp of the same INPUT, each run writing a fresh file "out".
versus() {
  hyperfine -N --warmup $(($2 / 10 + 2)) --runs "$2" --prepare 'rm -f out' --export-json times.json \
    --style none "$3" "cp $4 out" > /dev/null 2>&1
  python3 - "$1" times.json <<'PY'
import json, sys
first, second = json.load(open(sys.argv[2]))["results"]
print(f"{sys.argv[1]}: {first['mean'] * 1e3:.3f} ms, cp {second['mean'] * 1e3:.3f} ms, "
      f"ratio {first['mean'] / second['mean']:.2f}")
PY
}

echo "== wall time (mean of repeated runs)"
if command -v hyperfine > /dev/null; then
  versus "mirvex -ic, 65509-byte text" 300 "$mirvex -ic notes.txt -o out" notes.txt
  versus "mirvex -ip, its variable file" 300 "$mirvex -ip notes.89t -o out" notes.89t
  versus "mirvex -ip, 100 MB variable file" 30 "$mirvex -ip huge.89t -o out" huge.89t
  # cp copies inside the kernel (copy_file_range); a program that changes
  # every line must bring the bytes through user space, as dd does.
  versus "dd bs=1M of the 100 MB file, through user space" 10 \
    "dd if=huge.89t of=out bs=1M status=none" huge.89t
else
  echo "hyperfine not installed (apt-get install hyperfine): wall times skipped"
fi

echo "== executed instructions (callgrind)"
if command -v valgrind > /dev/null; then
  count() { rm -f out; valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
              sed -n 's/.*Collected : //p'; }
  printf 'mirvex -ic: %s   cp: %s\n' "$(count "$mirvex" -ic notes.txt -o out)" "$(count cp notes.txt out)"
  printf 'mirvex -ip: %s   cp: %s\n' "$(count "$mirvex" -ip notes.89t -o out)" "$(count cp notes.89t out)"
else
  echo "valgrind not installed: instruction counts skipped"
fi

echo "== peak resident memory, -ip of a 100 MB variable file"
peak() {  # the command's maximum resident set size
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f "$(basename "$1"): %M KiB" "$@" 2>&1 > /dev/null
  else
    echo "GNU time not installed (apt-get install time): skipped"
  fi
}
rm -f out && peak "$mirvex" -ip huge.89t -o out
rm -f out && peak cp huge.89t out
