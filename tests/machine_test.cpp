// Where a path leads in the page's directory in memory: the names the
// page can see are those of one directory, and every other directory is
// one that is not there. Built natively; the page runs the same code.
#include "machine_wasm.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using Kind = machine::Place::Kind;

TEST(PageMachine, PathsLeadIntoTheOneDirectory) {
  machine::Machine& machine = machine::instance();
  machine.directory.clear();
  machine.directory.emplace("notes.txt", machine.new_file());
  struct Case {
    std::string_view path;
    Kind kind;
    std::string_view name;  // for Kind::name
  };
  const Case cases[] = {
      {"notes.txt", Kind::name, "notes.txt"},
      {"missing.txt", Kind::name, "missing.txt"},  // a name, whether there or not
      {"./notes.txt", Kind::name, "notes.txt"},
      {".//./notes.txt", Kind::name, "notes.txt"},
      {"C:\\DOCS\\LETTER.TXT", Kind::name, "C:\\DOCS\\LETTER.TXT"},  // no directory on POSIX
      {".", Kind::directory, {}},
      {"./", Kind::directory, {}},
      {"./.", Kind::directory, {}},
      {"..", Kind::directory, {}},
      {"", Kind::elsewhere, {}},
      {"/notes.txt", Kind::elsewhere, {}},
      {"../notes.txt", Kind::elsewhere, {}},
      {"./../notes.txt", Kind::elsewhere, {}},
      {"sub/notes.txt", Kind::elsewhere, {}},
      {"missing.txt/", Kind::elsewhere, {}},
      {"notes.txt/", Kind::through_file, {}},
      {"notes.txt/x", Kind::through_file, {}},
      {"notes.txt/.", Kind::through_file, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const machine::Place place = machine::resolve(c.path);
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.name, c.name);
  }
  machine.directory.clear();
}

}  // namespace
