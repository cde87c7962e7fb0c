// The messages of the failures and the usage text. Every message goes to
// standard output, as users and scripts of this program have always read it
// there.
#include "report.hpp"

#include <array>
#include <cstdio>

namespace {

// The message of each status, in the order of the statuses; %s, %u and the
// rest are filled from the result's detail.
constexpr std::array<const char*, 14> messages = {
    nullptr,                                             // ok
    "  input file not found\n",                          // error6
    "  text can not be longer than 65509 characters\n",  // error13
    "  error creating output file\n",                    // error10
    nullptr,                                             // error: the usage text
    "  Bad Option: ",                                    // error2, then the argument
    "  Options invalid when converting to PC text file: -d, -p, -f, and -v\n",  // error11
    "  You must specify an input file\n",                                       // error8
    "  file spec must be 78 characters or less\n",                              // error3
    "  Bad variable name\n",                                                    // error5
    "  Bad folder name\n",                                                      // error5b
    "  Bad position (must be between 1 and 65510)\n",                           // error7
    "  position can not be greater than the length of the text:%5u\n",          // error12
    nullptr,  // error14: one of the two below
};
constexpr const char* no_equivalent =
    "  character U+%04lX at line %zu, column %zu has no calculator equivalent\n";
constexpr const char* not_utf8 = "  text is not UTF-8 at line %zu, column %zu\n";
constexpr const char* more_problems = "  and %zu more\n";

}  // namespace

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

Status report(const Result& result) {
  const auto index = static_cast<std::size_t>(result.status);
  switch (result.status) {
    case Status::ok: break;
    case Status::usage: print_usage(); break;
    case Status::bad_option: {
      // Written whole, whatever bytes the argument holds.
      const auto& bad = std::get<std::string>(result.detail);
      std::fputs(messages[index], stdout);
      std::fwrite(bad.data(), 1, bad.size(), stdout);
      std::fputc('\n', stdout);
      break;
    }
    case Status::position_beyond_text:
      std::printf(messages[index], std::get<unsigned>(result.detail));
      break;
    case Status::not_calculator_text: {
      // One line a problem, in the text's order, the first ten of them.
      const auto& problems = std::get<charset::Problems>(result.detail);
      for (const charset::Problem& problem : problems.listed) {
        if (problem.kind == charset::Problem::Kind::not_utf8)
          std::printf(not_utf8, problem.line, problem.column);
        else
          std::printf(no_equivalent, static_cast<unsigned long>(problem.character), problem.line,
                      problem.column);
      }
      if (problems.count > problems.listed.size())
        std::printf(more_problems, problems.count - problems.listed.size());
      break;
    }
    default: std::fputs(messages[index], stdout); break;
  }
  return result.status;
}
