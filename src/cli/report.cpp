// The messages of the failures and the usage text. Every message goes to
// standard output, as users and scripts of this program have always read it
// there.
#include "report.hpp"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "encodings.hpp"
#include "group.hpp"
#include "words.hpp"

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

// A message, behind its two blanks.
void say(std::string_view key, std::initializer_list<words::Field> fields = {}) {
  const std::string line = "  " + words::format(key, fields) + "\n";
  std::fputs(line.c_str(), stdout);
}

std::string number(std::size_t value) { return std::to_string(value); }

// One problem of a text, with its place.
void say_problem(const charset::Problem& problem) {
  if (problem.kind == charset::Problem::Cause::none) return;
  say("problem_" + std::string(charset::name_of(problem.kind)),
      {{"line", number(problem.line)},
       {"column", number(problem.column)},
       {"character", words::code_point(problem.character)},
       {"byte", words::hex_byte(problem.byte)},
       {"mark", problem.mark == encodings::PcEncoding::utf8 ? "UTF-8" : "UTF-16"},
       {"markBytes", std::string(encodings::mark_bytes(problem.mark))}});
}

// What is wrong with a group's table.
std::string damage(const group_file::Damage& damage) {
  return words::format("damage_" + std::string(group_file::name_of(damage.kind)),
                       {{"entry", number(damage.entry)}, {"other", number(damage.other)}});
}

// The last line of -ip of a group, each number with its singular for one.
void say_group_done(const GroupDone& done) {
  const auto counted = [](std::string_view key, std::size_t count) {
    return words::format(key, {{"count", number(count)}}, count);
  };
  say("group_done", {{"written", counted("group_written", done.written)},
                     {"kept", counted("group_kept", done.kept)},
                     {"passed", counted("group_passed", done.passed_over)}});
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
  const std::string failure = "failure_" + std::string(name_of(result.status));
  switch (result.status) {
    case Status::ok: break;
    case Status::usage: print_usage(); break;  // error
    case Status::bad_option:                   // error2
      // Written whole, whatever bytes the argument holds.
      voice.out(
          "  " +
          words::format(failure, {{"argument", std::get<OptionProblem>(result.detail).argument}}) +
          "\n");
      break;
    case Status::position_beyond_text:  // error12
      say(failure, {{"length", words::right_aligned(std::get<unsigned>(result.detail))}});
      break;
    case Status::not_calculator_text: {  // error14
      // One line a problem, in the text's order, the first ten of them.
      const auto& problems = std::get<charset::Problems>(result.detail);
      for (const charset::Problem& problem : problems.listed) say_problem(problem);
      if (problems.count > problems.listed.size())
        say(problems.at_least ? "problems_more_at_least" : "problems_more",
            {{"count", number(problems.count - problems.listed.size())}});
      break;
    }
    case Status::input_not_found:  // error6
    case Status::text_too_long:    // error13
    case Status::output_error:     // error10
    case Status::pc_options:       // error11
    case Status::no_input:         // error8
    case Status::spec_too_long:    // error3
    case Status::bad_variable:     // error5
    case Status::bad_folder:       // error5b
    case Status::bad_position:     // error7
      say(failure);
      break;
    case Status::unusable_group:  // error15
      if (const auto* damaged = std::get_if<group_file::Damage>(&result.detail))
        say("group_damaged", {{"damage", damage(*damaged)}});
      else
        say(failure);
      break;
  }
  return result.status;
}
