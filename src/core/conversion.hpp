// The two conversions in memory: a PC text to a calculator text variable
// file, and such a file back to PC text. They decide everything a
// conversion gives from the bytes and the settings: its status, the
// problems the message names, the notes, and the bytes written. A run of
// the command line reads the input, hands it over and writes what comes
// back; the advisor tries its fixes with these same functions. Pure: no
// I/O, no printing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "buffer.hpp"
#include "charset.hpp"
#include "note.hpp"
#include "settings.hpp"
#include "status.hpp"
#include "varfile.hpp"
#include "varfile_check.hpp"

namespace conversion {

// The bytes a variable file needs around its text: the header and the
// first mark before it, the trailer after it. A text handed to to_calc
// has this much free room on both sides, so that the file is built where
// the text lies.
inline constexpr std::size_t text_margin = varfile::text_offset + 1;
static_assert(text_margin >= varfile::trailer_size);

// The most bytes of a PC text that a conversion to the calculator looks
// at, with these settings: beyond them a text is too long whatever
// follows. A text read through its characters (-u, -w) takes one byte more,
// which tells that it goes on.
std::size_t input_needed(const Settings& settings);
// The most for any settings: what a caller reads to try them all.
inline constexpr std::size_t most_input_needed = varfile::max_utf8_input_needed + 1;

// What a conversion to the calculator comes to, in the order a run tells it.
struct ToCalc {
  Result result;            // ok, or the failure and what its message names
  notes::Found while_read;  // found while the text was read: told before its length
  // The text's length was found within the limit: the run says so, and
  // tells the notes found after it.
  bool measured = false;
  notes::Found notes;
  // Under -t: how many characters were replaced, and each one with what
  // it became.
  std::size_t replaced = 0;
  std::vector<charset::Replacement> replacements;
  // The text stopped at a zero byte: the offset in the bytes given just
  // after it, and where in while_read its note stands. The note counts the
  // bytes given after it; a caller that read only part of the input tells
  // the rest with rest_after_zero.
  struct Zero {
    std::size_t after = 0;
    std::size_t note_at = 0;
    notes::Note note;  // the note with its place; its count is the rest's
  };
  std::optional<Zero> zero;
  // The input's first bytes hold control characters that no text holds,
  // more than the zero bytes a text may stop at (advice::unlike_text): a
  // picture, say, whose notes say nothing of an encoding or of line ends.
  bool no_text = false;
  // Once built: the variable file, as file.data().
  storage::Buffer file;

  // What building needs: the text measured, and under -u or -w its
  // calculator characters, with text_margin free bytes around them.
  varfile::TextPlan plan;
  storage::Buffer converted;
};

// Decides the conversion of a PC text, which stays as it is: everything
// but the file's bytes. A caller that only asks whether it converts may
// have it stop at the first problem of the text's characters: the status
// is the same, and no notes are looked for.
ToCalc decide(const Settings& settings, std::span<const std::uint8_t> pc,
              charset::Reach reach = charset::Reach::every_problem);

// Tells how many bytes of the input follow the zero that stopped the text,
// where the input is more than the bytes it was decided on: their number,
// and whether more than that follow. None leaves no note.
void rest_after_zero(ToCalc& decided, std::size_t bytes, bool more);

// Builds the file of a conversion decided, whose result is ok, from the
// buffer whose data() it was decided on, with at least text_margin free
// bytes before and after it: in that buffer where the text lies in it, in
// one of its own otherwise.
void build(const Settings& settings, ToCalc& decided, storage::Buffer input);

// Both: the whole conversion, the file built when it converts.
ToCalc to_calc(const Settings& settings, storage::Buffer input);

// A calculator variable file to PC text, a block at a time, as it is read:
// the header skipped, each line end written as CR LF (LF under -l), the
// calculator's characters as UTF-8 under -u. What the file says of itself
// that the reader does not need becomes notes.
class ToPc {
 public:
  // Where the PC text goes, a piece at a time: false when it cannot be
  // written, which ends the conversion.
  using Sink = std::function<bool(std::span<const std::uint8_t>)>;

  explicit ToPc(const Settings& settings);

  // The bytes of the file before the first block that feed is given, so
  // that the text after them starts where the caller reads fastest.
  static constexpr std::size_t header_skipped = varfile::TextDecoder::skipped_size;

  // Decodes the next block of the file in place and writes the text it
  // holds. False when the sink refused it.
  bool feed(std::span<std::uint8_t> block, const Sink& write);
  // True once the text's zero was seen: later blocks hold no text.
  [[nodiscard]] bool text_done() const { return decoder_.finished(); }
  // At the end of the file or of the text: writes what is still owed.
  bool finish(const Sink& write);
  // Whether the rest of the file could still change the notes (its
  // checksum), and the rest itself.
  [[nodiscard]] bool wants_more() const { return check_.wants_more(); }
  void look_at(std::span<const std::uint8_t> block) { check_.feed(block); }
  // The notes, once the file was read as far as it will be: complete when
  // to its end.
  [[nodiscard]] notes::Found notes(bool complete) const;

 private:
  bool write_text(std::span<std::uint8_t> text, const Sink& write);

  const Settings& settings_;
  varfile::TextDecoder decoder_;
  varfile::FileCheck check_;
  std::unique_ptr<std::uint8_t[]> utf8_;  // under -u, a block of text as UTF-8
  bool high_bytes_ = false;
  std::size_t examined_ = 0;  // bytes of text looked at for the note, up to max_text
};

// What the conversion to PC text gives for a whole file in memory.
struct ToPcText {
  Result result;
  notes::Found notes;
  std::vector<std::uint8_t> text;
};
ToPcText to_pc(const Settings& settings, std::span<const std::uint8_t> file);

}  // namespace conversion
