// Where a path leads in the page's directory in memory: the names the
// page can see are those of one directory, and every other directory is
// one that is not there. Built natively; the page runs the same code.
#include "machine_wasm.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using Leads = machine::Place::Leads;

TEST(PageMachine, PathsLeadIntoTheOneDirectory) {
  machine::Machine& machine = machine::instance();
  machine.directory.clear();
  machine.directory.emplace("notes.txt", machine.new_file());
  struct Case {
    std::string_view path;
    Leads kind;
    std::string_view name;  // for Leads::name
  };
  const Case cases[] = {
      {"notes.txt", Leads::name, "notes.txt"},
      {"missing.txt", Leads::name, "missing.txt"},  // a name, whether there or not
      {"./notes.txt", Leads::name, "notes.txt"},
      {".//./notes.txt", Leads::name, "notes.txt"},
      {"C:\\DOCS\\LETTER.TXT", Leads::name, "C:\\DOCS\\LETTER.TXT"},  // no directory on POSIX
      {".", Leads::directory, {}},
      {"./", Leads::directory, {}},
      {"./.", Leads::directory, {}},
      {"..", Leads::directory, {}},
      {"", Leads::elsewhere, {}},
      {"/notes.txt", Leads::elsewhere, {}},
      {"../notes.txt", Leads::elsewhere, {}},
      {"./../notes.txt", Leads::elsewhere, {}},
      {"sub/notes.txt", Leads::elsewhere, {}},
      {"missing.txt/", Leads::elsewhere, {}},
      {"notes.txt/", Leads::through_file, {}},
      {"notes.txt/x", Leads::through_file, {}},
      {"notes.txt/.", Leads::through_file, {}},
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
