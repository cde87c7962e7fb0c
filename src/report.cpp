// The failure reporters and the usage text. Every message goes to standard
// output, as users and scripts of this program have always read it there.
#include <cstdio>

#include "settings.hpp"

namespace {

Status say(const char* message, Status status) {
  std::fputs(message, stdout);
  return status;
}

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

Status error() {
  print_usage();
  return Status::usage;
}

Status error2(std::string_view bad) {
  std::fputs("  Bad Option: ", stdout);
  std::fwrite(bad.data(), 1, bad.size(), stdout);
  std::fputc('\n', stdout);
  return Status::bad_option;
}

Status error3() {
  return say("  file spec must be 78 characters or less\n", Status::spec_too_long);
}
Status error5() { return say("  Bad variable name\n", Status::bad_variable); }
Status error5b() { return say("  Bad folder name\n", Status::bad_folder); }
Status error6() { return say("  input file not found\n", Status::input_not_found); }
Status error7() {
  return say("  Bad position (must be between 1 and 65510)\n", Status::bad_position);
}
Status error8() { return say("  You must specify an input file\n", Status::no_input); }
Status error10() { return say("  error creating output file\n", Status::output_error); }
Status error11() {
  return say("  Options invalid when converting to PC text file: -d, -p, -f, and -v\n",
             Status::pc_options);
}

Status error12(unsigned length) {
  std::printf("  position can not be greater than the length of the text:%5u\n", length);
  return Status::position_beyond_text;
}

Status error13() {
  return say("  text can not be longer than 65509 characters\n", Status::text_too_long);
}

Status error14(char32_t character, std::size_t line, std::size_t column) {
  std::printf("  character U+%04lX at line %zu, column %zu has no calculator equivalent\n",
              static_cast<unsigned long>(character), line, column);
  return Status::not_calculator_text;
}

Status error15(std::size_t line, std::size_t column) {
  std::printf("  text is not UTF-8 at line %zu, column %zu\n", line, column);
  return Status::not_calculator_text;
}
