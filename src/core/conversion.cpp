#include "conversion.hpp"

#include <algorithm>
#include <utility>

#include "advice.hpp"
#include "encodings.hpp"
#include "kernels.hpp"
#include "shown.hpp"
#include "unique_for_overwrite.hpp"
#include "utf8.hpp"

namespace conversion {
namespace {

using notes::counted;

// Blocks of calculator text turned into UTF-8 at a time.
constexpr std::size_t utf8_block_size = 64 * 1024;

// The number of the first line that ends in LF alone, in a text that
// has one and whose other lines end in CR LF.
std::size_t first_lone_line_feed(std::span<const std::uint8_t> text) {
  const std::uint8_t* const begin = text.data();
  const std::uint8_t* const end = begin + text.size();
  const std::uint8_t* lone = kernels::find(begin, end, varfile::line_feed);
  while (lone != begin && lone != end && lone[-1] == varfile::carriage_return)
    lone = kernels::find(lone + 1, end, varfile::line_feed);
  // Every line before it ends in a CR, alone or before its LF.
  return 1 + static_cast<std::size_t>(std::count(begin, lone, varfile::carriage_return));
}

// Hints for a text that would not come out as its writer meant it; the
// survey of the text tells its line ends and whether it holds high bytes.
notes::Found surprises(std::span<const std::uint8_t> text, const kernels::Survey& survey,
                       const Settings& settings) {
  notes::Found found;
  if (const auto mark = encodings::starting_mark(text);
      !settings.utf8 && mark && mark->encoding != encodings::PcEncoding::utf8) {
    // Its bytes say nothing more that helps: a zero byte ends it at once.
    found.push_back(notes::named(notes::Topic::utf16_without_u,
                                 std::string(encodings::mark_bytes(mark->encoding))));
    return found;
  }
  const bool has_line_feeds = survey.cr_lf + survey.lone_lf > 0;
  const bool has_carriage_returns = survey.cr_lf + survey.lone_cr > 0;
  if (!settings.lf_line_ends && has_line_feeds) {
    if (!has_carriage_returns) {
      found.push_back(counted(notes::Topic::lone_line_feeds));
    } else if (survey.cr_lf > 0 && survey.lone_lf > 0) {
      found.push_back(counted(notes::Topic::mixed_line_ends, 0, first_lone_line_feed(text)));
    }
  }
  // Bytes above 0x7F are what both notes look for. A text of UTF-8 with a
  // few stray bytes is UTF-8 still, and no Windows text.
  if (settings.utf8 || !survey.high_bytes) return found;
  const advice::Beyond beyond = advice::beyond_ascii(text);
  if (beyond.encoding == advice::TextLooks::utf8)
    found.push_back(counted(notes::Topic::utf8_copied));
  if (beyond.encoding == advice::TextLooks::windows1252 && utf8::has_c1_bytes_outside(text))
    found.push_back(counted(notes::Topic::c1_bytes));
  return found;
}

// What -t did, once, with the place of the first character it replaced;
// and apart, the characters it wrote as '?', naming the first.
notes::Found replaced(const charset::Converted& converted) {
  notes::Found found;
  if (converted.replaced != 0)
    found.push_back(counted(notes::Topic::replaced, converted.replaced,
                            converted.first_replaced.line, converted.first_replaced.column));
  if (converted.no_near_form != 0) {
    const charset::Problem& first = converted.first_no_near_form;
    notes::Note note =
        counted(notes::Topic::no_near_form, converted.no_near_form, first.line, first.column);
    note.character = first.character;
    note.name = shown::safely(utf8::encode(first.character).view());
    found.push_back(std::move(note));
  }
  return found;
}

// Many bytes that are not UTF-8 look like a text in a Windows code page.
notes::Found not_utf8(const charset::Problems& problems) {
  if (problems.not_utf8 > charset::Problems::max_listed)
    return {counted(notes::Topic::not_utf8_text)};
  return {};
}

// Whether -w read what may well be UTF-8 (a refused mark says so itself).
notes::Found read_as_windows1252(std::span<const std::uint8_t> pc, const Settings& settings) {
  if (!settings.windows1252 || encodings::starting_mark(pc)) return {};
  const auto zero = std::find(pc.begin(), pc.end(), 0);
  if (advice::beyond_ascii(pc.first(static_cast<std::size_t>(zero - pc.begin()))).encoding ==
      advice::TextLooks::utf8)
    return {counted(notes::Topic::utf8_read_as_windows1252)};
  return {};
}

// A text that stops at a zero, at the place given, with the bytes given
// after it: the note that says where, and how many bytes after it are not
// converted. One that looks like UTF-16 without its mark, which keeps only
// its first character, is told that instead.
void stopped_at_zero(ToCalc& outcome, std::span<const std::uint8_t> pc,
                     const charset::Problem& place, std::size_t after) {
  if (!encodings::starting_mark(pc) && encodings::looks_like_utf16(pc)) {
    outcome.while_read.push_back(counted(notes::Topic::utf16_without_mark));
    return;
  }
  ToCalc::Zero zero{after, outcome.while_read.size(),
                    counted(notes::Topic::zero_byte, 0, place.line, place.column)};
  outcome.zero = std::move(zero);
  rest_after_zero(outcome, pc.size() - after, false);
}

}  // namespace

void rest_after_zero(ToCalc& decided, std::size_t bytes, bool more) {
  if (!decided.zero) return;
  ToCalc::Zero& zero = *decided.zero;
  notes::Found& told = decided.while_read;
  const auto at = told.begin() + static_cast<std::ptrdiff_t>(zero.note_at);
  const bool was_told = at != told.end() && (at->kind == notes::Topic::zero_byte ||
                                             at->kind == notes::Topic::zero_byte_more);
  if (bytes == 0 && !more) {
    if (was_told) told.erase(at);
    return;
  }
  notes::Note note = zero.note;
  note.kind = more ? notes::Topic::zero_byte_more : notes::Topic::zero_byte;
  note.count = bytes;
  if (was_told)
    *at = std::move(note);
  else
    told.insert(at, std::move(note));
}

std::size_t input_needed(const Settings& settings) {
  return settings.utf8 ? varfile::max_utf8_input_needed + 1 : varfile::max_input_needed;
}

ToCalc decide(const Settings& settings, std::span<const std::uint8_t> pc, charset::Reach reach) {
  ToCalc outcome;
  // A trial that only asks whether it converts needs no note.
  const bool noted = reach == charset::Reach::every_problem;
  // What is no text is read as a text's bytes still, but no note guesses
  // at the encoding or the line ends of a picture.
  outcome.no_text = noted && advice::unlike_text(pc) == advice::Unlike::controls;
  const bool hinted = noted && !outcome.no_text;
  std::span<const std::uint8_t> text = pc.first(std::min(pc.size(), input_needed(settings)));
  if (settings.utf8) {
    // Under -u a UTF-16 text is known by its mark.
    encodings::PcEncoding encoding = encodings::PcEncoding::utf8;
    if (settings.windows1252)
      encoding = encodings::PcEncoding::windows1252;
    else if (const auto mark = encodings::starting_mark(text))
      encoding = mark->encoding;
    const bool cut = text.size() > varfile::max_utf8_input_needed;
    if (cut)
      text = encodings::whole_characters(text.first(varfile::max_utf8_input_needed), encoding);
    // Every character takes at least one byte of the text, and its nearest
    // text at most four calculator bytes (a fraction of two bytes of UTF-8,
    // or one of Windows-1252, is three characters).
    const std::size_t most = settings.nearest ? 4 * text.size() : text.size();
    storage::Buffer& converted = outcome.converted;
    converted.margin = text_margin;
    converted.reserve(text_margin + std::min(most, varfile::max_input_needed) + text_margin);
    charset::Converted read = charset::from_text(
        text, encoding, {converted.bytes.get() + text_margin, converted.capacity - 2 * text_margin},
        settings.nearest ? charset::Lacking::nearest : charset::Lacking::refuse, reach);
    if (hinted) outcome.while_read = read_as_windows1252(text, settings);
    if (noted && read.ended) {
      // Its place counts characters; its rest, bytes of the input.
      const std::span<const std::uint8_t> given =
          pc.first(std::min(pc.size(), input_needed(settings)));
      if (const auto zero = encodings::first_zero(given, encoding))
        stopped_at_zero(outcome, given, read.end, zero->offset + zero->size);
    }
    if (!read.problems.empty()) {
      read.problems.at_least = !read.ended && (cut || read.filled);
      const notes::Found many = hinted ? not_utf8(read.problems) : notes::Found{};
      outcome.while_read.insert(outcome.while_read.end(), many.begin(), many.end());
      outcome.result = error14(std::move(read.problems));
      return outcome;
    }
    // -t drops characters of no width: the bytes read may all go, leaving
    // room, in a text that goes on after them. Longer than any variable's,
    // its length is not worth telling.
    if (cut && !read.ended && read.written <= varfile::max_text) {
      outcome.result = error13();
      return outcome;
    }
    converted.size = read.written;
    text = converted.data();
    outcome.notes = replaced(read);
    outcome.replaced = read.replaced;
    outcome.replacements = std::move(read.replacements);
  }

  const auto lone_line_feed =
      settings.lf_line_ends ? varfile::LoneLineFeed::ends_line : varfile::LoneLineFeed::blank;
  outcome.plan = varfile::plan_text(text, settings.position, lone_line_feed);
  // Read byte for byte, a text stops at its first zero byte, whose place
  // counts bytes. A UTF-16 mark tells of its own (surprises).
  if (const auto mark = encodings::starting_mark(text);
      noted && !settings.utf8 && outcome.plan.pc_size < text.size() &&
      (!mark || mark->encoding == encodings::PcEncoding::utf8))
    stopped_at_zero(outcome, text,
                    charset::place_of(text, outcome.plan.pc_size, charset::Columns::per_byte),
                    outcome.plan.pc_size + 1);
  if (outcome.plan.error == varfile::EncodeError::text_too_long) {
    outcome.result = error13();
    outcome.notes.clear();
    return outcome;
  }
  outcome.measured = true;
  if (outcome.plan.error == varfile::EncodeError::position_beyond_text) {
    outcome.result = error12(static_cast<unsigned>(outcome.plan.text_length));
    outcome.notes.clear();
    return outcome;
  }
  if (!hinted) return outcome;
  notes::Found found = surprises(text.first(outcome.plan.pc_size), outcome.plan.survey, settings);
  found.insert(found.end(), outcome.notes.begin(), outcome.notes.end());
  outcome.notes = std::move(found);
  return outcome;
}

void build(const Settings& settings, ToCalc& decided, storage::Buffer input) {
  // The file starts text_margin bytes before its text, wherever that lies.
  storage::Buffer& file = settings.utf8 ? decided.converted : input;
  const std::size_t start = file.margin - text_margin;
  const std::size_t size = decided.plan.file_size();
  // Marks added to lone line ends may need more room than the text had.
  file.reserve(start + size);
  const varfile::Header header{settings.target, settings.folname, settings.varname,
                               settings.description, settings.position};
  varfile::build_in_place(file.all().subspan(start, size), decided.plan, header);
  file.margin = start;
  file.size = size;
  decided.file = std::move(file);
}

ToCalc to_calc(const Settings& settings, storage::Buffer input) {
  ToCalc decided = decide(settings, input.data());
  if (decided.result.ok()) build(settings, decided, std::move(input));
  return decided;
}

ToPc::ToPc(const Settings& settings) : settings_(settings) {
  if (settings.utf8)
    utf8_ = storage::make_unique_for_overwrite<std::uint8_t[]>(utf8_block_size *
                                                               charset::max_utf8_per_byte);
}

bool ToPc::write_text(std::span<std::uint8_t> text, const Sink& write) {
  if (settings_.lf_line_ends) text = text.first(varfile::drop_carriage_returns(text));
  if (!settings_.utf8) {
    // The note looks at as much text as a variable can hold: a larger file
    // is no calculator's, and scanning all of it would cost a pass.
    const std::size_t looked_at = std::min(text.size(), varfile::max_text - examined_);
    high_bytes_ = high_bytes_ || utf8::has_high_bytes(text.first(looked_at));
    examined_ += looked_at;
    return write(text);
  }
  for (std::size_t at = 0; at < text.size(); at += utf8_block_size) {
    const auto part = text.subspan(at, std::min(utf8_block_size, text.size() - at));
    const std::size_t size = charset::to_utf8(part, utf8_.get());
    if (!write(std::span(utf8_.get(), size))) return false;
  }
  return true;
}

bool ToPc::feed(std::span<std::uint8_t> block, const Sink& write) {
  check_.feed(block);  // before the decoder changes it
  return write_text(decoder_.decode(block), write);
}

bool ToPc::finish(const Sink& write) {
  std::uint8_t last[1];
  const auto rest = decoder_.finish();
  std::copy(rest.begin(), rest.end(), last);
  return write_text(std::span(last, rest.size()), write);
}

notes::Found ToPc::notes(bool complete) const {
  using notes::Topic;
  const varfile::Findings found = check_.finish(decoder_.finished(), complete);
  const auto length = static_cast<std::size_t>(found.length);
  notes::Found told;
  if (found.too_short) {
    told.push_back(counted(Topic::too_short, length));
  } else {
    if (found.no_signature) told.push_back(counted(Topic::no_signature));
    if (found.variables) told.push_back(counted(Topic::variables, *found.variables));
    if (found.type) told.push_back(counted(Topic::type, *found.type));
    if (found.sizes) told.push_back(counted(Topic::sizes, length));
    if (found.unterminated) told.push_back(counted(Topic::unterminated));
    if (found.checksum) told.push_back(counted(Topic::checksum));
  }
  if (high_bytes_) told.push_back(counted(Topic::high_bytes));
  return told;
}

ToPcText to_pc(const Settings& settings, std::span<const std::uint8_t> file) {
  ToPcText converted;
  std::vector<std::uint8_t> block(file.begin(), file.end());
  ToPc reader(settings);
  const auto append = [&converted](std::span<const std::uint8_t> text) {
    converted.text.insert(converted.text.end(), text.begin(), text.end());
    return true;
  };
  reader.feed(block, append);
  reader.finish(append);
  converted.notes = reader.notes(true);
  return converted;
}

}  // namespace conversion
