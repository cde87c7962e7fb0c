// The advisor's fixes for a run, told in the run's voice: a note that a
// fix answers gains the fix's command, and a run that failed ends with one
// note of what to do next. The fixes are kept as records, where the platform
// keeps a run's records (the page).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "advisor.hpp"
#include "cmdline.hpp"
#include "conversion.hpp"
#include "files.hpp"
#include "note.hpp"
#include "shell.hpp"
#include "status.hpp"

class Voice;

class Adviser {
 public:
  // printed: which characters the notes show as themselves, where a
  // command holding another cannot be given.
  Adviser(std::span<const std::string_view> args, const cmdline::Parsed& parsed,
          cmdline::LocalCodePage local, shell::Printable printed);

  // A conversion to the calculator, decided, while its input's bytes are
  // at hand: the notes on the names the calculator may refuse go first,
  // the notes that a fix answers gain its command, and a text that does
  // not look like one is noted. A failure's fixes are kept for tell.
  void decided(conversion::ToCalc& decided, std::span<const std::uint8_t> pc);
  // For a run to the calculator that ended before its conversion (the
  // output could not be written, say): the notes on the names, which no
  // conversion proved a fix for.
  void tell_names(const Voice& voice);
  // After the notes of a conversion to the calculator that converted: the
  // line for an input that does not look like a text for more than the
  // zero bytes it stops at.
  void tell_converted(const Voice& voice) const;
  // The notes of a conversion to PC text, which are found once it is written.
  void converted(notes::Found& found);

  // After the failure's message: the one note of what to do next. For a
  // command line refused before any conversion, the fixes are found here,
  // from the bytes of the input it opened, or of the first file it names.
  void tell(const Result& result, std::optional<files::InputFile>& input, const Voice& voice);

 private:
  advisor::Advice advise(const Result& result, std::vector<notes::Topic> noted,
                         std::optional<std::span<const std::uint8_t>> bytes,
                         const std::string& bytes_of) const;
  // The fixes of a run that failed before a conversion found them.
  void find(const Result& result, std::optional<files::InputFile>& input);
  // The command of a fix as people type it into this platform's shell.
  [[nodiscard]] shell::Typed typed(const advisor::Fix& fix) const;
  void answer(notes::Found& found, const advisor::Advice& advice);

  std::vector<std::string_view> args_;
  const cmdline::Parsed& parsed_;
  cmdline::LocalCodePage local_;
  shell::Printable printed_;
  std::optional<advisor::Advice> failed_;  // the advice on a conversion that failed
  std::vector<std::string> told_;          // the commands the notes gave
  bool text_ = true;                       // the input's bytes look like a text
  bool no_text_ = false;                   // its first bytes hold control bytes that no text holds
  bool names_told_ = false;                // the notes on the names were told
};
