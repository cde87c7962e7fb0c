#!/usr/bin/env python3
"""Writes src/core/charset_data.hpp: the facts about Unicode that mirvex needs to
compose the characters of the calculator and to find the nearest ones.

It reads the calculator's characters from src/core/charset.hpp and takes every
other fact from Python's unicodedata module (its Unicode version is recorded
in the output), but for the symbols students type, which it lists. Run it from
anywhere: python3 scripts/charset_data.py
"""
import pathlib
import re
import shutil
import subprocess
import unicodedata as ud

root = pathlib.Path(__file__).resolve().parent.parent
header = (root / "src" / "core" / "charset.hpp").read_text()
body = header[header.index("characters = {") + len("characters = {"):]
body = re.sub(r"//[^\n]*", "", body[:body.index("};")])
characters = [int(x, 16) for x in re.findall(r"0x([0-9A-Fa-f]+)", body)]
assert len(characters) == 256

X_BAR, Y_BAR = 0x9A, 0x9B
OVERLINE, MACRON = 0x305, 0x304
FRACTION_SLASH = 0x2044
code_points = [cp for cp in range(0x110000) if not 0xD800 <= cp < 0xE000]

# Each calculator character and its byte; x-bar and y-bar are two characters.
byte_of = {c: b for b, c in enumerate(characters) if b not in (0, X_BAR, Y_BAR)}


def is_mark(ch):
    return ud.category(ch).startswith("M")


# The canonical decompositions of the calculator's characters: a base and
# one mark at most. x-bar and y-bar are x or y with an overline or a macron.
decomposed = {}
for c, b in byte_of.items():
    nfd = ud.normalize("NFD", chr(c))
    assert len(nfd) <= 2 and all(not is_mark(ch) for ch in nfd[:1]), hex(c)
    if len(nfd) == 2:
        decomposed[nfd] = b
for letter, bar in (("x", X_BAR), ("y", Y_BAR)):
    for mark in (OVERLINE, MACRON):
        decomposed[letter + chr(mark)] = bar
pairs = sorted((ord(d[0]), ord(d[1]), b) for d, b in decomposed.items())
assert all(base < 0x10000 and mark < 0x10000 for base, mark, _ in pairs)
marks_used = {d[1] for d in decomposed}

# Canonical reordering cannot change which mark composes first: every mark
# that composes with one base has one combining class.
classes = {}
for base, mark, _ in pairs:
    classes.setdefault(base, set()).add(ud.combining(chr(mark)))
assert all(len(c) == 1 for c in classes.values())

# Code points outside the set whose canonical decomposition is a calculator
# character or a piece of one's (U+212B ANGSTROM SIGN is A and a ring, U+2126
# OHM SIGN is omega), and marks
# whose decomposition holds marks that compose with a base (U+0344).
pieces = set()
for d in decomposed:
    for i in range(len(d)):
        for j in range(i + 1, len(d) + 1):
            pieces.add(d[i:j])
pieces.update(chr(c) for c in byte_of)
decompositions = []
for cp in code_points:
    ch = chr(cp)
    nfd = ud.normalize("NFD", ch)
    if cp in byte_of or nfd == ch:
        continue
    if nfd in pieces or (is_mark(ch) and any(m in marks_used for m in nfd)):
        # A mark's compatibility decomposition is its canonical one.
        assert len(nfd) <= 2 and (not is_mark(ch) or ud.normalize("NFKD", ch) == nfd), hex(cp)
        decompositions.append((cp, [ord(x) for x in nfd]))


def composed_byte(text):
    """The calculator byte of a text that is one character after NFC."""
    nfd = ud.normalize("NFD", text)
    if len(nfd) == 1:
        return byte_of.get(ord(nfd))
    return decomposed.get(nfd)


def nearest(ch):
    """The compatibility decomposition in calculator bytes: each base with as
    many of its marks as still give a calculator character, the other marks
    dropped; nothing when a base has no calculator byte."""
    out = []
    base = None  # the last base, while it may still take a mark
    for part in ud.normalize("NFKD", ch):
        if ord(part) == FRACTION_SLASH:
            part = "/"
        if is_mark(part):
            if base is not None and composed_byte(base + part) is not None:
                out[-1] = composed_byte(base + part)
                base = None
            continue
        b = composed_byte(part)
        if b is None:
            return None
        out.append(b)
        base = part
    return bytes(out)


replacements = {}
for cp in code_points:
    ch = chr(cp)
    if is_mark(ch) or composed_byte(ch) is not None:
        continue
    if ud.normalize("NFKD", ch) == ch and cp != FRACTION_SLASH:
        continue
    r = nearest(ch)
    if r is not None:
        replacements[cp] = r

# What students type for symbols the calculator lacks, where no
# decomposition gives one of its characters: each is a calculator text.
students = {
    0x2248: "~=",     # almost equal to
    0x2243: "~=",     # asymptotically equal to
    0x223C: "~",      # tilde operator
    0x21D2: "=>",     # rightwards double arrow
    0x21D4: "<=>",    # left right double arrow
    0x2206: "\u0394",  # increment: capital delta
    0x2227: " and ",  # logical and
    0x2228: " or ",   # logical or
    0x2261: "==",     # identical to
    0x2605: "*",      # black star
    0x2606: "*",      # white star
    0x2717: "x",      # ballot x
    0x2718: "x",      # heavy ballot x
    0x2610: "[ ]",    # ballot box
    0x2611: "[x]",    # ballot box with check
    0x2612: "[x]",    # ballot box with x
    0x2030: "o/oo",   # per mille sign
}
for cp, text in students.items():
    assert cp not in replacements and composed_byte(chr(cp)) is None, hex(cp)
    assert all(composed_byte(ch) is not None for ch in text), hex(cp)
    replacements[cp] = bytes(composed_byte(ch) for ch in text)
assert max(len(r) for r in replacements.values()) <= 5

# Runs of code points: a string of its own (kind 0), single bytes that count
# up with the code point (kind 1: mathematical letters, fullwidth forms), or
# two bytes taken in turn (kind 2: capital and small letters of Latin
# Extended-A). Each names its bytes in one pool.
runs = []
cps = sorted(replacements)
i = 0
while i < len(cps):
    first = cps[i]
    r = replacements[first]

    def extends(k, fits):
        return (k < len(cps) and cps[k] == cps[k - 1] + 1 and len(replacements[cps[k]]) == 1
                and fits(k))

    if len(r) > 1:
        runs.append((first, 1, 0, r))
        i += 1
        continue
    j = i + 1
    while extends(j, lambda k: replacements[cps[k]][0] == replacements[cps[k - 1]][0] + 1):
        j += 1
    k = i + 1
    while extends(k, lambda k: k - i < 2 or replacements[cps[k]] == replacements[cps[k - 2]]):
        k += 1
    if k - i > j - i and k - i > 2:
        runs.append((first, k - i, 2, replacements[cps[i]] + replacements[cps[i + 1]]))
        i = k
    else:
        runs.append((first, j - i, 1 if j - i > 1 else 0, r))
        i = j
assert all(count < 2048 for _, count, _, _ in runs)

pool = bytearray()
placed = {}
run_entries = []
for first, count, kind, data in runs:
    data = bytes(data)
    if data not in placed:
        at = pool.find(data)
        if at < 0:
            at = len(pool)
            pool += data
        placed[data] = at
    run_entries.append((first, count, placed[data], len(data), kind))
assert len(pool) < 65536

# General category M, variation selectors included, as ranges.
mark_ranges = []
for cp in code_points:
    if is_mark(chr(cp)):
        if mark_ranges and mark_ranges[-1][1] == cp - 1:
            mark_ranges[-1][1] = cp
        else:
            mark_ranges.append([cp, cp])
assert all(last - first < 2048 for first, last in mark_ranges)


def rows(items, per_line):
    lines = []
    for at in range(0, len(items), per_line):
        lines.append("    " + " ".join(items[at:at + per_line]))
    return "\n".join(lines)


out = []
out.append(f"""// Generated by scripts/charset_data.py from the calculator's characters in
// charset.hpp and Python's unicodedata (Unicode {ud.unidata_version}); do not edit.
// Facts about Unicode: which code points are marks and how the calculator's
// characters compose, for charset.cpp, and the nearest calculator text of
// characters it lacks, for nearest.cpp (-t).
#pragma once

#include <cstdint>
#include <string_view>

namespace charset::data {{

inline constexpr std::string_view unicode_version = "{ud.unidata_version}";

// The code points of general category M (variation selectors included), as
// ranges: the first code point << 11 | the number of them - 1.
inline constexpr std::uint32_t mark_ranges[] = {{
{rows([f"0x{(a << 11) | (b - a):08X}," for a, b in mark_ranges], 6)}
}};

// A calculator character that is a base and a mark in canonical
// decomposition, by base and mark; x-bar and y-bar take an overline or a
// macron.
struct Composition {{
  char16_t base;
  char16_t mark;
  std::uint8_t byte;
}};
inline constexpr Composition compositions[] = {{
{rows([f"{{0x{b:04X}, 0x{m:04X}, 0x{c:02X}}}," for b, m, c in pairs], 4)}
}};

// Code points outside the calculator's set whose canonical decomposition is
// part of one of its characters, and marks that decompose into marks that
// compose; second is 0 for a decomposition of one code point.
struct Decomposition {{
  char32_t character;
  char16_t first;
  char16_t second;
}};
inline constexpr Decomposition decompositions[] = {{
{rows([f"{{0x{cp:04X}, 0x{d[0]:04X}, 0x{d[1] if len(d) > 1 else 0:04X}}}," for cp, d in decompositions], 3)}
}};

// The nearest calculator text of characters whose compatibility
// decomposition (NFKD) consists of calculator characters once marks that
// compose are composed and the rest dropped, U+2044 FRACTION SLASH taken as
// '/'; and of the symbols students type otherwise (U+2248 is "~=", U+2227
// " and "). Runs of code points: first << 11 | the number of them - 1, then the
// offset and size of its bytes in nearest_bytes and its kind: 0, these bytes;
// 1, one byte that counts up with the code point; 2, two bytes in turn.
struct NearestRun {{
  std::uint32_t first_and_count;
  std::uint16_t offset;
  std::uint8_t size;
  std::uint8_t kind;
}};
inline constexpr NearestRun nearest_runs[] = {{
{rows([f"{{0x{(f << 11) | (c - 1):08X}, {o}, {s}, {k}}}," for f, c, o, s, k in run_entries], 4)}
}};
inline constexpr std::uint8_t nearest_bytes[] = {{
{rows([f"0x{b:02X}," for b in pool], 12)}
}};

}}  // namespace charset::data
""")
target = root / "src" / "core" / "charset_data.hpp"
target.write_text("".join(out))
# Laid out as the rest of the code, which CI checks.
if shutil.which("clang-format"):
    subprocess.run(["clang-format", "-i", str(target)], check=True, cwd=root)
print(f"charset_data.hpp: {len(mark_ranges)} mark ranges, {len(pairs)} compositions, "
      f"{len(decompositions)} decompositions, {len(run_entries)} nearest runs, "
      f"{len(pool)} bytes of replacements")
