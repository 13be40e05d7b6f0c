# Turns a compile_commands.json into one shell line per C++ translation unit that checks it
# without compiling it: the object file's output becomes -fsyntax-only, and a precompiled header
# (which only a build would make) is left out, its header still included.
#   cmake -D COMPILE_COMMANDS=<json> -D OUTPUT=<file> -P SyntaxCommands.cmake
file(READ "${COMPILE_COMMANDS}" json)
string(JSON count LENGTH "${json}")
math(EXPR last "${count} - 1")
set(lines "")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  if(NOT file MATCHES "\\.cpp$")
    continue()
  endif()
  string(JSON directory GET "${json}" ${i} directory)
  string(JSON command GET "${json}" ${i} command)
  string(REGEX REPLACE " -o [^ ]+ -c " " -fsyntax-only " command "${command}")
  string(REGEX REPLACE " -Xclang -include-pch -Xclang [^ ]+" "" command "${command}")
  string(APPEND lines "cd '${directory}' && ${command}\n")
endforeach()
file(WRITE "${OUTPUT}" "${lines}")
