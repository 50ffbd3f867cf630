# Writes OUTPUT, a source file that defines host::kBuildCommit: the commit SOURCE_DIR is checked
# out at, with "-dirty" when tracked files differ from it, or "" when SOURCE_DIR is not the top
# of a git work tree (a source archive, or one unpacked inside another repository) or git is
# missing. Run at every build, in script mode; the file is only rewritten when the text changes,
# so an unchanged commit rebuilds nothing.
#
#   cmake -DSOURCE_DIR=... -DOUTPUT=... -P build_commit.cmake

set(commit "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      # --exclude='*' leaves out every tag, so the name is always the commit's own.
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --always --dirty
                              --abbrev=12 --exclude=*
                      OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE status ERROR_QUIET)
      if(status EQUAL 0 AND described MATCHES "^[0-9a-f]+(-dirty)?$")
        set(commit "${described}")
      endif()
    endif()
  endif()
endif()

string(CONCAT text
  "// Made by cmake/build_commit.cmake at build time.\n"
  "#include \"host/build_commit.h\"\n"
  "\n"
  "namespace host {\n"
  "\n"
  "const char* const kBuildCommit = \"${commit}\";\n"
  "\n"
  "}  // namespace host\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
