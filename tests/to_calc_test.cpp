// Black-box tests of the conversion to the calculator: the file written
// for a PC text, and the texts refused before anything is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_fixtures.hpp"
#include "example_file.hpp"
#include "run_program.hpp"
#include "settings.hpp"
#include "varfile.hpp"

namespace {

using testing_support::Outcome;
using testing_support::run_mirvex;
using testing_support::TempDir;

using namespace testing_support::cli;
namespace example = testing_support::example;

// With no -o and no extension on the input, the output name is the input's name plus .89t, and the
// whole file is compared byte for byte, header and checksum included.
TEST(ToCalc, WritesTheExampleFile) {
  TempDir dir;
  dir.write("TEST", std::string(example::pc_text));
  const Outcome run = run_mirvex({"-ic", "TEST"}, "", dir.path());
  EXPECT_EQ(run.out, banner + "Converting from TEST to TEST.89t\n" + to_calc_progress);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("TEST.89t"), example::file);
}

// Each refusal runs twice, without and with an output file already there, so a refused text must
// neither create a file nor touch an old one.
TEST(ToCalc, RefusedTextsLeaveTheDiskAsItWas) {
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> extra;
    // Only what follows the banner, the converting line and any question.
    std::string message;
    int status;
  };
  // 65510 is one over the limit and stops the run before the length line; the position cases get
  // past it. In "A\rB" the lone CR gains a mark, so A, CR, mark and B make 4, and position 5 is
  // one too far.
  const Case cases[] = {
      {"too long",
       std::string(65510, 'a'),
       {},
       "  Files opened\n  text can not be longer than 65509 characters\n",
       2},
      {"an empty text holds the cursor at 1, not further",
       "",
       {"-p", "2"},
       "  Files opened\n  Determined length of text\n"
       "  position can not be greater than the length of the text:    0\n",
       12},
      {"a lone CR gains a line mark: the length shown is the calculator's",
       "A\rB",
       {"-p", "5"},
       "  Files opened\n  Determined length of text\n"
       "  position can not be greater than the length of the text:    4\n",
       12},
      {"position past the end",
       notes,
       {"-p", "15"},
       "  Files opened\n  Determined length of text\n"
       "  position can not be greater than the length of the text:   14\n",
       12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    for (const bool existing : {false, true}) {
      TempDir dir;
      dir.write("notes.txt", c.text);
      if (existing) dir.write("notes.89t", "keep me");
      // Taken after the setup writes and before the run, so any file the run leaves behind shows
      // as a difference.
      const auto before = dir.entries();
      std::vector<std::string> args{"-ic", "notes.txt"};
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      // The y is read only when notes.89t exists; the refusal then comes after consent to replace.
      const Outcome run = run_mirvex(args, "y", dir.path());
      EXPECT_EQ(run.out, banner + "Converting from notes.txt to notes.89t\n" +
                             (existing ? question + "y\n" : "") + c.message);
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(dir.entries(), before);
      if (existing) {
        // The directory listing can match even if the old file was emptied, so its content is
        // checked too.
        EXPECT_EQ(dir.read("notes.89t"), "keep me");
      }
    }
  }
}

TEST(ToCalc, PositionAtTheEndOfTheTextPasses) {
  TempDir dir;
  dir.write("notes.txt", notes);
  const Outcome run = run_mirvex({"-ic", "notes.txt", "-p", "14"}, "", dir.path());
  EXPECT_EQ(run.status, 0);
  // The cursor is stored high byte first: 14 is 00 0E. The explicit length 2 keeps the leading
  // zero byte, which would otherwise end the literal.
  EXPECT_EQ(dir.read("notes.89t").substr(varfile::cursor_offset, 2), std::string("\x00\x0E", 2));
}

// An empty text is a variable the calculator holds too, its cursor at 1:
// also when only a byte-order mark or a zero byte was there.
TEST(ToCalc, EmptyTextsConvert) {
  // Cursor 1 is expected in every case, whether -p is absent or gives 1.
  const varfile::Header header{targets::INVALID, "main", "notes", default_description, 1};
  const auto empty = varfile::encode({}, header).bytes;
  ASSERT_EQ(empty.size(), varfile::overhead);
  struct Case {
    const char* why;
    std::string text;
    std::vector<std::string> extra;
  };
  // The length 4 keeps the zero byte and the three letters after it in the input; the text ends at
  // that zero, so abc is not stored.
  const Case cases[] = {
      {"no -p", "", {}},
      {"-p 1", "", {"-p", "1"}},
      {"a zero byte first", std::string("\0abc", 4), {}},
      {"a lone byte-order mark under -u", "\xEF\xBB\xBF", {"-u"}},
      {"a lone UTF-16 mark under -u", "\xFE\xFF", {"-u"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new directory for each case keeps notes.89t from existing, as the run has no input to
    // answer the question with.
    TempDir dir;
    dir.write("notes.txt", c.text);
    std::vector<std::string> args{"-ic", "notes.txt"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Outcome run = run_mirvex(args, "", dir.path());
    EXPECT_EQ(run.out, banner + "Converting from notes.txt to notes.89t\n" + to_calc_progress);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("notes.89t"), std::string(empty.begin(), empty.end()));
  }
}

}  // namespace
