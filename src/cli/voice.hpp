// Lines for people, on standard output and standard error, written as the
// place they go to shows them. They are made in UTF-8, from the names as
// typed. On a Windows console they are written as their characters,
// whatever its code page; to a file or a pipe as bytes, UTF-8 under -u and
// otherwise the local code page's (ANSI on Windows, '?' for a character it
// lacks), so one line never mixes the two. On POSIX bytes stay bytes.
#pragma once

#include <cstdio>
#include <string_view>
#include <utility>

#include "cmdline.hpp"
#include "shell.hpp"

class Voice {
 public:
  Voice(bool utf8, cmdline::LocalCodePage local) : utf8_(utf8), local_(std::move(local)) {}

  void out(std::string_view text) const { say(stdout, text); }
  void err(std::string_view text) const { say(stderr, text); }
  void say(std::FILE* stream, std::string_view text) const;

  // Which characters a line written on the stream shows as themselves:
  // nothing where every one is (a console, UTF-8, bytes on POSIX).
  [[nodiscard]] shell::Printable printed(std::FILE* stream) const;

 private:
  bool utf8_;
  cmdline::LocalCodePage local_;
};
