/*
 * Prints the two answers a run gives without converting anything: the full usage, and one line
 * with the version. Each function joins its whole text into one string and hands it to the voice
 * in a single call. In main.cpp, Run::answered_alone calls them once the banner is out, and the
 * run then ends with a default result.
 */
#include "help.hpp"

#include <string>

#include "cmdline.hpp"
#include "console.hpp"
#include "mirvex_version.hpp"

namespace help {

void print_help(const Voice& voice) {
  // The shell decides one line of the help: /? is offered beside -h only under cmd.
  const bool cmd = console::shell() == shell::Shell::cmd;
  // The option rows and the list of -ic options come from cmdline, so a change there shows here by
  // itself. The usage lines and the exit statuses are typed out and must be kept in step by hand.
  // The parentheses around the choice by shell are needed, since + binds tighter than ?:.
  voice.out("mirvex " + std::string(mirvex_version) +
            ": converts PC text files to TI-89 (and TI-89 Titanium), TI-92,\n"
            "TI-92 Plus and Voyage 200 text variables and back.\n"
            "Usage:\n"
            "  mirvex -ic FILE [-o FILE] [-f FOLDER] [-v NAME] [-p POSITION]\n"
            "                  [-8|-9|-P|-V] [-d] [-u|-w] [-l] [-t]\n"
            "  mirvex -ip FILE [-o FILE] [-u] [-l]\n"
            "  mirvex -ic FILE... -o GROUP.89g [-f FOLDER] [-8|-9|-P|-V] [-d]\n"
            "                  [-u|-w] [-l] [-t]\n"
            "Options:\n" +
            cmdline::options_help() +
            (cmd ? "  -h, --help  this help, alone on the command line; /? too\n"
                 : "  -h, --help  this help, alone on the command line\n") +
            "  --version   the version, alone on the command line\n"
            "Options may begin with / instead of -; " +
            cmdline::options_for_calc_only() + " are only for -ic.\n" +
            "An existing output is replaced only when the question is answered y.\n"
            "Exit status:\n"
            "   0  converted\n"
            "   1  input file not found, or not readable\n"
            "   2  text longer than 65509 characters\n"
            "   3  error creating output file (also: the overwrite question not answered y)\n"
            "   4  no arguments: the usage printed\n"
            "   5  bad option\n"
            "   6  -d, -p, -f or -v given with -ip\n"
            "   7  no input file given\n"
            "   8  file spec longer than 78 characters\n"
            "   9  bad variable name\n"
            "  10  bad folder name\n"
            "  11  bad position\n"
            "  12  position beyond the end of the text\n"
            "  13  with -u or -w: a character the calculator lacks, or a text that is not\n"
            "      UTF-8, UTF-16 or Windows-1252\n"
            "  14  a group file that holds no text variable, or whose table is damaged\n"
            "Messages and this help go to standard output, notes to standard error.\n"
            "The manual: " +
            console::manual_location() + "\n");
}

void print_version(const Voice& voice) {
  voice.out("mirvex " + std::string(mirvex_version) +
            ": run mirvex without arguments for the usage, or see " + console::manual_location() +
            "\n");
}

}  // namespace help
