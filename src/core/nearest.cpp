#include "nearest.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "charset_data.hpp"

namespace nearest {
namespace {

namespace data = charset::data;

// What people type for characters the calculator lacks and that have no
// decomposition into its characters: the typographer's quotation marks,
// dashes and blanks, characters of no width, and a few symbols and letters.
struct Typed {
  char32_t first;
  char32_t last;
  std::string_view text;  // calculator bytes; empty: the character is dropped
};
constexpr Typed typed_table[] = {
    {0x00A0, 0x00A0, " "},     // no-break space
    {0x0132, 0x0132, "IJ"},    //
    {0x0133, 0x0133, "ij"},    //
    {0x0141, 0x0141, "L"},     // L with stroke
    {0x0142, 0x0142, "l"},     //
    {0x0152, 0x0152, "OE"},    //
    {0x0153, 0x0153, "oe"},    //
    {0x03BC, 0x03BC, "\xB5"},  // Greek mu: the calculator's micro sign
    {0x2000, 0x200A, " "},     // the blanks of typesetting
    {0x200B, 0x200D, ""},      // zero width space, non-joiner, joiner
    {0x2010, 0x2015, "-"},     // hyphens and dashes
    {0x2018, 0x201B, "'"},     // single quotation marks
    {0x201C, 0x201F, "\""},    // double quotation marks
    {0x2022, 0x2022, "\xB7"},  // bullet: the middle dot
    {0x202F, 0x202F, " "},     // narrow no-break space
    {0x2032, 0x2032, "'"},     // prime
    {0x2033, 0x2033, "\""},    // double prime
    {0x2039, 0x203A, "'"},     // single angle quotation marks
    {0x205F, 0x205F, " "},     // medium mathematical space
    {0x2060, 0x2060, ""},      // word joiner
    {0x20AC, 0x20AC, "EUR"},   // euro sign
    {0x220F, 0x220F, "\x8B"},  // n-ary product: capital pi
    {0x2211, 0x2211, "\x8E"},  // n-ary summation: capital sigma
    {0x3000, 0x3000, " "},     // ideographic space
    {0xFEFF, 0xFEFF, ""},      // zero width no-break space, after the start
};
static_assert(std::is_sorted(std::begin(typed_table), std::end(typed_table),
                             [](const Typed& a, const Typed& b) { return a.last < b.first; }));

static_assert(std::all_of(std::begin(typed_table), std::end(typed_table), [](const Typed& entry) {
  return entry.text.size() <= Text{}.bytes.size();
}));

static_assert(std::all_of(std::begin(data::nearest_runs), std::end(data::nearest_runs),
                          [](const data::NearestRun& run) {
                            return run.size <= Text{}.bytes.size();
                          }));

}  // namespace

std::optional<Text> generated(char32_t character) {
  Text nearest;
  const data::NearestRun* after =
      std::upper_bound(std::begin(data::nearest_runs), std::end(data::nearest_runs), character,
                       [](char32_t wanted, const data::NearestRun& run) {
                         return wanted < run.first_and_count >> 11;
                       });
  if (after == std::begin(data::nearest_runs)) return std::nullopt;
  const data::NearestRun& run = after[-1];
  const char32_t offset = character - (run.first_and_count >> 11);
  if (offset > (run.first_and_count & 0x7FFu)) return std::nullopt;
  const std::uint8_t* bytes = &data::nearest_bytes[run.offset];
  switch (run.kind) {
    case 1:
      nearest.bytes[0] = static_cast<std::uint8_t>(bytes[0] + offset);
      nearest.size = 1;
      break;
    case 2:
      nearest.bytes[0] = bytes[offset % 2];
      nearest.size = 1;
      break;
    default:
      std::copy_n(bytes, run.size, nearest.bytes.begin());
      nearest.size = run.size;
      break;
  }
  return nearest;
}

std::optional<Text> typed(char32_t character) {
  Text nearest;
  const Typed* found =
      std::lower_bound(std::begin(typed_table), std::end(typed_table), character,
                       [](const Typed& entry, char32_t wanted) { return entry.last < wanted; });
  if (found == std::end(typed_table) || character < found->first) return std::nullopt;
  nearest.size = std::min(found->text.size(), nearest.bytes.size());
  std::copy_n(found->text.begin(), nearest.size, nearest.bytes.begin());
  return nearest;
}

}  // namespace nearest
