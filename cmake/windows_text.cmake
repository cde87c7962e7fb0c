# Makes the text files of the Windows download, with CR LF line ends:
cmake_minimum_required(VERSION 3.25)
#   cmake -DMODE=readme|plain -DINPUT=... -DOUTPUT=... -P windows_text.cmake
# readme: the parts of README.md for those who use mirvex (not those who
# build, test or measure it), as plain text. plain: the file as it is.
file(READ "${INPUT}" content)
string(REPLACE "\r\n" "\n" content "${content}")
if(MODE STREQUAL "readme")
  # Sections by their headings; the developers' ones are left out, and so
  # is the opening with its build commands.
  set(kept_sections "Usage" "Exit statuses" "Safe with your files" "The variable file" "Caveats"
      "Windows" "Licence")
  # A list of sections: the semicolons of the text are kept aside first.
  string(ASCII 1 heading)
  string(ASCII 2 semicolon)
  string(REGEX REPLACE "\n## " "\n${heading}" content "${content}")
  string(REPLACE ";" "${semicolon}" content "${content}")
  string(REPLACE "${heading}" ";" sections "${content}")
  list(GET sections 0 opening)
  # The opening: the title, then what follows its two commands and their paragraph.
  string(REGEX REPLACE "^# Mirvex\n.*\n\nMirvex converts" "Mirvex converts" opening "${opening}")
  set(text "MIRVEX\n======\n\n${opening}")
  list(REMOVE_AT sections 0)
  foreach(section IN LISTS sections)
    string(REGEX MATCH "^[^\n]*" title "${section}")
    if(NOT title IN_LIST kept_sections)
      continue()
    endif()
    string(FIND "${section}" "\n" end_of_title)
    math(EXPR body_start "${end_of_title} + 1")
    string(SUBSTRING "${section}" ${body_start} -1 body)
    string(LENGTH "${title}" length)
    string(REPEAT "-" ${length} rule)
    string(APPEND text "${title}\n${rule}\n${body}")
  endforeach()
  string(REPLACE "${semicolon}" ";" text "${text}")
  # Markdown that plain text does without: code fences, backticks, links
  # inside the document, table rules.
  string(REGEX REPLACE "```[a-z]*\n" "" text "${text}")
  string(REPLACE "`" "" text "${text}")
  string(REGEX REPLACE "\\[([^]]*)\\]\\(#[^)]*\\)" "\\1" text "${text}")
  string(REGEX REPLACE "\n\\|---[-|]*\n" "\n" text "${text}")
  string(REGEX REPLACE "\n\n\n+" "\n\n" text "${text}")
  set(content "${text}")
endif()
string(REPLACE "\n" "\r\n" content "${content}")
file(WRITE "${OUTPUT}" "${content}")
