# Run by `cmake --install` (see Install.cmake): the man page of one installed program, made
# by help2man from its --help. CH_PROGRAM, CH_SECTION, CH_NAME, CH_VERSION, CH_BINDIR,
# CH_MANDIR and CH_HELP2MAN are set by the caller.
set(root "$ENV{DESTDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
  set(prefix "${root}${CMAKE_INSTALL_PREFIX}")
else()
  set(prefix "${CMAKE_INSTALL_PREFIX}")
endif()
set(program "${prefix}/${CH_BINDIR}/${CH_PROGRAM}")
set(folder "${prefix}/${CH_MANDIR}/man${CH_SECTION}")
set(page "${folder}/${CH_PROGRAM}.${CH_SECTION}")
if(CH_SECTION STREQUAL "6")
  set(manual "Games")
else()
  set(manual "User Commands")
endif()
file(MAKE_DIRECTORY "${folder}")
message(STATUS "Installing: ${page}")
execute_process(
  COMMAND "${CH_HELP2MAN}" --no-info "--version-string=${CH_VERSION}" "--section=${CH_SECTION}"
          "--name=${CH_NAME}" "--manual=${manual}" "--output=${page}" "${program}"
  RESULT_VARIABLE status ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man could not make ${page} from ${program} --help: ${why}")
endif()
# A staging DESTDIR is not where the program will live: the page names the final paths.
if(root)
  file(READ "${page}" text)
  string(REPLACE "-" "\\-" escaped "${root}")
  string(REPLACE "${escaped}" "" text "${text}")
  string(REPLACE "${root}" "" text "${text}")
  file(WRITE "${page}" "${text}")
endif()
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${page}")
