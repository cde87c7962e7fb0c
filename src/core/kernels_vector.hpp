// The vector kernels, written once over a vector type V: kernels.cpp
// includes this file once for each instruction set, inside that set's
// namespace, where V is its vector type and the code is compiled for it.
// No include guard: it is meant to be included more than once.
//
// V offers, over registers of V::width bytes: load and store (unaligned),
// splat, zero, eq, min (unsigned), sub, greater (signed), or_, and_,
// andnot (not a, and b), blend (a, or b where the mask is set), any (a
// lane set), high_lanes (the top bit of each lane, lane 0 lowest), sums
// (the bytes summed into 64-bit lanes), add64, total (the 64-bit lanes
// summed) and shift_in (the lanes one place up, the last of the vector
// before coming first).

using Vector = typename V::Vector;
constexpr std::size_t width = V::width;
// The kernels that test a condition once for several vectors take 64
// bytes a step.
constexpr std::size_t step = 64;
constexpr std::size_t vectors = step / width;
// Lanes that count one at most for each vector are summed before 255.
constexpr std::size_t steps_before_sum = 255 / vectors;

// A byte whose predecessor is a CR becomes LF by a blend; which bytes
// those are comes from the CRs shifted by one place, carried in registers
// from vector to vector (reading the predecessors from memory would wait
// on the store just made). That holds while no CR follows a CR (a CR that
// is a mark does not make the next byte one) and no zero ends the text; a
// step that finds either is decoded a byte at a time instead. Both are
// rare: a zero once, and a CR as a line's mark only in unusual files.
Scanned decode_text(std::uint8_t* p, std::uint8_t* const end) {
  if (p == end) return {end, false};
  if (*p == 0) return {p, true};
  ++p;  // from here on p[-1] is decoded text
  const Vector cr = V::splat(carriage_return);
  const Vector lf = V::splat(line_feed);
  const Vector zero = V::zero();
  // Whether the byte before p is a CR of the text, in the last lane.
  Vector cr_before = V::splat(p[-1] == carriage_return ? 0xFF : 0);
  while (static_cast<std::size_t>(end - p) >= step) {
    Vector bytes[vectors];
    Vector is_mark[vectors];
    Vector cr_after_cr = zero;
    Vector lowest = cr;  // lanes of the least bytes so far: a zero shows
    for (std::size_t i = 0; i < vectors; ++i) {
      bytes[i] = V::load(p + width * i);
      const Vector is_cr = V::eq(bytes[i], cr);
      is_mark[i] = V::shift_in(cr_before, is_cr);
      cr_before = is_cr;
      cr_after_cr = V::or_(cr_after_cr, V::and_(is_mark[i], is_cr));
      lowest = V::min(lowest, bytes[i]);
    }
    if (V::any(V::or_(cr_after_cr, V::eq(lowest, zero)))) {
      if (decode_bytes(p, p + step)) return {p, true};
      cr_before = V::splat(p[-1] == carriage_return ? 0xFF : 0);
      continue;
    }
    for (std::size_t i = 0; i < vectors; ++i)
      V::store(p + width * i, V::blend(bytes[i], lf, is_mark[i]));
    p += step;
  }
  if (decode_bytes(p, end)) return {p, true};
  return {end, false};
}

// Each step's bytes and the bytes one place on, compared with CR and LF:
// CRs, LFs after a byte, and CR LF pairs, each lane counting up to 255
// before it is summed. A step that holds a zero is left to the portable
// twin, which finds where the text ends in it.
Survey survey(std::span<const std::uint8_t> text) {
  const std::uint8_t* const p = text.data();
  const std::size_t size = text.size();
  Survey found;
  found.lone_lf = static_cast<std::size_t>(size > 0 && p[0] == line_feed);
  const Vector cr = V::splat(carriage_return);
  const Vector lf = V::splat(line_feed);
  const Vector zero = V::zero();
  Vector high = zero;
  std::size_t crs = 0;
  std::size_t line_feeds = 0;
  std::size_t pairs = 0;
  std::size_t i = 0;
  bool zero_met = false;
  // The pairs of a step reach one byte past it.
  while (!zero_met && i + step < size) {
    Vector cr_lanes = zero;
    Vector lf_lanes = zero;
    Vector pair_lanes = zero;
    for (std::size_t n = 0; n < steps_before_sum && i + step < size; ++n, i += step) {
      Vector bytes[vectors];
      Vector lowest = cr;
      for (std::size_t k = 0; k < vectors; ++k) {
        bytes[k] = V::load(p + i + width * k);
        lowest = V::min(lowest, bytes[k]);
      }
      if (V::any(V::eq(lowest, zero))) {
        zero_met = true;
        break;
      }
      for (std::size_t k = 0; k < vectors; ++k) {
        const Vector is_cr = V::eq(bytes[k], cr);
        const Vector lf_next = V::eq(V::load(p + i + width * k + 1), lf);
        cr_lanes = V::sub(cr_lanes, is_cr);  // a mask is -1
        lf_lanes = V::sub(lf_lanes, lf_next);
        pair_lanes = V::sub(pair_lanes, V::and_(is_cr, lf_next));
        high = V::or_(high, bytes[k]);
      }
    }
    crs += V::total(V::sums(cr_lanes));
    line_feeds += V::total(V::sums(lf_lanes));
    pairs += V::total(V::sums(pair_lanes));
  }
  found.cr_lf = pairs;
  found.lone_cr = crs - pairs;
  found.lone_lf += line_feeds - pairs;
  found.high_bytes = V::high_lanes(high) != 0;
  return finish_survey(p, i, size, found);
}

std::size_t replace_and_sum(std::span<std::uint8_t> bytes, std::uint8_t from, std::uint8_t to) {
  std::uint8_t* const p = bytes.data();
  const std::size_t size = bytes.size();
  const Vector was = V::splat(from);
  const Vector becomes = V::splat(to);
  Vector sums = V::zero();
  std::size_t i = 0;
  for (; i + width <= size; i += width) {
    const Vector in = V::load(p + i);
    const Vector out = V::blend(in, becomes, V::eq(in, was));
    V::store(p + i, out);
    sums = V::add64(sums, V::sums(out));
  }
  return V::total(sums) + replace_and_sum_from(p, i, size, from, to);
}

// From the back, a vector of bytes at a time while it holds no CR or LF;
// the bytes after the last line end of a vector are moved on their own,
// and the line end takes a step of the portable twin. A vector is stored
// only where it all belongs: below o lie bytes not read yet.
void spread_lines(std::span<std::uint8_t> out, std::size_t size, std::uint8_t mark,
                  bool lone_line_feeds_end_lines) {
  std::uint8_t* const text = out.data();
  std::uint8_t* o = text + out.size();
  std::size_t i = size;
  const Vector cr = V::splat(carriage_return);
  const Vector lf = V::splat(line_feed);
  while (i >= width) {
    const Vector v = V::load(text + i - width);
    const std::uint32_t ends = V::high_lanes(V::or_(V::eq(v, cr), V::eq(v, lf)));
    if (ends == 0) {
      o -= width;
      i -= width;
      V::store(o, v);
      continue;
    }
    // The lanes above the highest line end are plain bytes.
    const auto plain = static_cast<std::size_t>(__builtin_clz(ends)) - (32 - width);
    o -= plain;
    i -= plain;
    if (plain > 0) std::memmove(o, text + i, plain);
    spread_one(text, i, o, mark, lone_line_feeds_end_lines);
  }
  while (i > 0) spread_one(text, i, o, mark, lone_line_feeds_end_lines);
  assert(o == text);  // out.size() counted the marks
}

std::size_t byte_sum(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const p = bytes.data();
  const std::size_t size = bytes.size();
  Vector sums = V::zero();
  std::size_t i = 0;
  for (; i + width <= size; i += width) sums = V::add64(sums, V::sums(V::load(p + i)));
  return V::total(sums) + sum_from(p, i, size);
}

bool has_high_bytes(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const p = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  for (; i + step <= size; i += step) {
    Vector any = V::load(p + i);
    for (std::size_t k = 1; k < vectors; ++k) any = V::or_(any, V::load(p + i + width * k));
    if (V::high_lanes(any) != 0) return true;
  }
  return has_high_bytes_from(p, i, size);
}

// Whole vectors are stored even where the run ends inside them.
std::size_t copy_plain_run(std::span<const std::uint8_t> bytes, std::uint8_t* out) {
  const std::uint8_t* const in = bytes.data();
  const std::size_t size = bytes.size();
  const Vector below = V::splat(0x1F);
  const Vector above = V::splat(0x7F);
  const Vector tab = V::splat('\t');
  const Vector lf = V::splat(line_feed);
  const Vector cr = V::splat(carriage_return);
  std::size_t run = 0;
  for (; run + width <= size; run += width) {
    const Vector v = V::load(in + run);
    V::store(out + run, v);
    const Vector printable = V::and_(V::greater(v, below), V::greater(above, v));
    const Vector controls = V::or_(V::eq(v, tab), V::or_(V::eq(v, lf), V::eq(v, cr)));
    const std::uint32_t plain = V::high_lanes(V::or_(printable, controls));
    if (plain != V::all_lanes) return run + static_cast<std::size_t>(__builtin_ctz(~plain));
  }
  return copy_plain_from(in, run, size, out);
}

std::size_t ascii_run(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const p = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t run = 0;
  for (; run + width <= size; run += width) {
    const std::uint32_t high = V::high_lanes(V::load(p + run));
    if (high != 0) return run + static_cast<std::size_t>(__builtin_ctz(high));
  }
  return ascii_from(p, run, size);
}
