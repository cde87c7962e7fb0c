// The messages of the failures and the usage text. Every message goes to
// standard output, as users and scripts of this program have always read it
// there.
#include "report.hpp"
#include "encodings.hpp"

#include <cstdio>
#include <string>

namespace {

void print_usage() {
  std::fputs(
      "This program will convert between PC text file and TI text variables.\n"
      "Usage:\n"
      " mirvex -i[c,p] <inputfile> [-o filespec] [-p position] [-v variable] [-d]\n"
      "  -i[c,p] <inputfile>    Convert to Calc format -ic, Convert to Pc format -ip\n"
      "  -o <ouputfile>         specify output file\n"
      "  -f <folder name>       folder of variable on calc\n"
      "  -v <variable name>     name of variable on calc\n"
      "  -p <position>          specify cursor position in variable on calc\n"
      "  -8                     targets TI-89 <default>\n"
      "  -9                     targets TI-92\n"
      "  -P                     targets TI-92 Plus\n"
      "  -d                     prompts for a description\n",
      stdout);
}

void say(const char* message) { std::fputs(message, stdout); }

// One problem of a text, with its place.
void say_problem(const charset::Problem& problem) {
  using Cause = charset::Problem::Cause;
  switch (problem.kind) {
    case Cause::none: break;
    case Cause::not_utf8:
      std::printf("  text is not UTF-8 at line %zu, column %zu\n", problem.line, problem.column);
      break;
    case Cause::not_utf16:
      std::printf("  text is not UTF-16 at line %zu, column %zu\n", problem.line, problem.column);
      break;
    case Cause::not_windows1252:
      std::printf("  byte 0x%02X at line %zu, column %zu is not a Windows-1252 character\n",
                  static_cast<unsigned>(problem.byte), problem.line, problem.column);
      break;
    case Cause::foreign_mark:
      std::printf("  text is not Windows-1252: the %s byte-order mark %s starts it; run with -u\n",
                  problem.mark == encodings::PcEncoding::utf8 ? "UTF-8" : "UTF-16",
                  std::string(encodings::mark_bytes(problem.mark)).c_str());
      break;
    case Cause::no_equivalent:
      std::printf("  character U+%04lX at line %zu, column %zu has no calculator equivalent\n",
                  static_cast<unsigned long>(problem.character), problem.line, problem.column);
      break;
  }
}

// What is wrong with a group's table, as the message tells it.
std::string damage(const group_file::Damage& damage) {
  using Cause = group_file::Damage::Cause;
  const std::string entry = "entry " + std::to_string(damage.entry);
  switch (damage.kind) {
    case Cause::entry_past_end: return entry + " lies past the end";
    case Cause::table_end_past_end:
      return "the file's size and marker after the table lie past the end";
    case Cause::no_marker: return "the table does not end in A5 5A";
    case Cause::folder_past_table: return "the folder of " + entry + " counts past the table";
    case Cause::data_in_table: return "the data of " + entry + " lies within the table";
    case Cause::data_past_end: return "the data of " + entry + " lies past the end";
    case Cause::overlap:
      return "the data of " + entry + " overlaps that of entry " + std::to_string(damage.other);
    case Cause::too_short_for_text: return "the data of " + entry + " is too short for a text";
    case Cause::too_large: return "it is longer than any group file can be";
  }
  return "";
}

// The last line of -ip of a group, with singular forms for one.
void say_group_done(const GroupDone& done) {
  std::printf("  %zu %s written, %zu kept, %zu other %s passed over\n", done.written,
              done.written == 1 ? "text" : "texts", done.kept, done.passed_over,
              done.passed_over == 1 ? "variable" : "variables");
}

}  // namespace

// A switch without a default, so that the compiler names a status that has
// no message.
Status report(const Result& result, const Voice& voice) {
  // -ip of a group ends with what it did, whether it kept a file or not.
  if (const auto* done = std::get_if<GroupDone>(&result.detail)) {
    say_group_done(*done);
    return result.status;
  }
  switch (result.status) {
    case Status::ok: break;
    case Status::input_not_found: say("  input file not found\n"); break;  // error6
    case Status::text_too_long:                                            // error13
      say("  text can not be longer than 65509 characters\n");
      break;
    case Status::output_error: say("  error creating output file\n"); break;  // error10
    case Status::usage: print_usage(); break;                                 // error
    case Status::bad_option: {                                                // error2
      // Written whole, whatever bytes the argument holds.
      voice.out("  Bad Option: " + std::get<OptionProblem>(result.detail).argument + "\n");
      break;
    }
    case Status::pc_options:  // error11
      say("  Options invalid when converting to PC text file: -d, -p, -f, and -v\n");
      break;
    case Status::no_input: say("  You must specify an input file\n"); break;  // error8
    case Status::spec_too_long:                                               // error3
      say("  file spec must be 78 characters or less\n");
      break;
    case Status::bad_variable: say("  Bad variable name\n"); break;  // error5
    case Status::bad_folder: say("  Bad folder name\n"); break;      // error5b
    case Status::bad_position:                                       // error7
      say("  Bad position (must be between 1 and 65510)\n");
      break;
    case Status::position_beyond_text:  // error12
      std::printf("  position can not be greater than the length of the text:%5u\n",
                  std::get<unsigned>(result.detail));
      break;
    case Status::not_calculator_text: {  // error14
      // One line a problem, in the text's order, the first ten of them.
      const auto& problems = std::get<charset::Problems>(result.detail);
      for (const charset::Problem& problem : problems.listed) say_problem(problem);
      if (problems.count > problems.listed.size())
        std::printf("  and %zu more\n", problems.count - problems.listed.size());
      break;
    }
    case Status::unusable_group:  // error15
      if (const auto* damaged = std::get_if<group_file::Damage>(&result.detail))
        std::printf("  group file is damaged: %s\n", damage(*damaged).c_str());
      else
        say("  group file holds no text variable\n");
      break;
  }
  return result.status;
}
