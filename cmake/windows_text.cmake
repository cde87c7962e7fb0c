# A text file for Windows, with CR LF line ends, made of one with LF:
cmake_minimum_required(VERSION 3.25)
#   cmake -DINPUT=... -DOUTPUT=... -P windows_text.cmake
file(READ "${INPUT}" content)
string(REPLACE "\r\n" "\n" content "${content}")
string(REPLACE "\n" "\r\n" content "${content}")
file(WRITE "${OUTPUT}" "${content}")
