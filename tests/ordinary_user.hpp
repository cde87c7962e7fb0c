// An ordinary user for the tests that root runs: nobody, with a copy of the
// program in a directory of the test's own that nobody may enter and run,
// so that these tests run wherever the checkout lives.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "run_program.hpp"

namespace testing_support {

struct OrdinaryUser {
  uid_t uid = 0;
  gid_t gid = 0;
  TempDir home;         // holds the copy of the program
  std::string program;  // the copy, to run as this user

  // Runs the program as this user, as root can.
  [[nodiscard]] ChildSetup become() const {
    return [user = uid, group = gid] {
      if (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(user) != 0) _exit(125);
    };
  }
  // Makes a file or directory this user's.
  void give(const std::filesystem::path& path) const {
    if (chown(path.c_str(), uid, gid) != 0) throw std::runtime_error("chown " + path.string());
  }
};

// nobody, when the tests run as root; else nothing, and why_not says why.
inline std::unique_ptr<OrdinaryUser> ordinary_user(std::string& why_not) {
  if (testing_windows()) {
    why_not = "POSIX owners";
    return nullptr;
  }
  if (geteuid() != 0) {
    why_not = "needs root, to make files of other owners and run as nobody";
    return nullptr;
  }
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) {
    why_not = "no user nobody";
    return nullptr;
  }
  auto user = std::make_unique<OrdinaryUser>();
  user->uid = nobody->pw_uid;
  user->gid = nobody->pw_gid;
  namespace fs = std::filesystem;
  fs::permissions(user->home.path(), static_cast<fs::perms>(0755));
  const fs::path copy = user->home / "mirvex";
  fs::copy_file(program_path(), copy);
  fs::permissions(copy, static_cast<fs::perms>(0755));
  user->program = copy.string();
  return user;
}

}  // namespace testing_support
