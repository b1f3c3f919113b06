# Writes the manual page springfist.6.gz from the game's own --help and --version, so that the page
# says what the binary does. Run by the build (the springfist_man target):
#   cmake -DGAME=path/to/springfist -DOUT=path/to/springfist.6.gz -P make-man.cmake
# Each "  --option ARG   text" line of the usage becomes an entry of OPTIONS, with the lines
# indented below it; the other lines become paragraphs.
execute_process(COMMAND ${GAME} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GAME} --help exited with ${rc}")
endif()
execute_process(COMMAND ${GAME} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)

# roff: a backslash is written as \e, a hyphen of an option as \-, and a line may not begin with
# a dot or an apostrophe.
function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REPLACE "\n" ";" lines "${help}")
set(options "")
set(notes "")
set(entry "")
foreach(line IN LISTS lines)
  if(line MATCHES "^usage:")
    continue()
  elseif(line MATCHES "^  (-[^ ]+( [A-Z,]+)?) +(.*)$")
    roff("${CMAKE_MATCH_1}" option)
    roff("${CMAKE_MATCH_3}" text)
    string(APPEND options ".TP\n.B ${option}\n${text}\n")
  elseif(line MATCHES "^                         +(.*)$")
    roff("${CMAKE_MATCH_1}" text)
    string(APPEND options "${text}\n")
  elseif(NOT line STREQUAL "")
    roff("${line}" text)
    string(APPEND notes ".PP\n${text}\n")
  endif()
endforeach()

roff("${version}" title)
set(page ".TH SPRINGFIST 6 \"\" \"${title}\" \"Games\"
.SH NAME
springfist \\- a 3D action game: steer an elastic punching arm through levels of enemies
.SH SYNOPSIS
.B springfist
[\\fIoptions\\fR]
.SH DESCRIPTION
The character runs forward on its own; drag a finger (or the mouse) to steer its elastic
punching arm. Whatever the fist hits is punched as hard as the fist was moving: knock enemies
out, punch bullets back at the gunners, set off barrels and smash walls on the way to the finish.
Losing the focus, Escape or Back pauses a level; a tap resumes it.
.SH OPTIONS
${options}${notes}.SH FILES
.TP
.I $XDG_DATA_HOME/springfist/prefs.db
progress (the next level, the money, the sound and vibration switches); without
.B XDG_DATA_HOME
in
.IR ~/.local/share/springfist/ .
.SH ENVIRONMENT
.TP
.B SPRINGFIST_CONTENT
the folder of the game's content, in place of the installed one.
")
set(roff_file "${OUT}")
string(REGEX REPLACE "\\.gz$" "" roff_file "${OUT}")
file(WRITE "${roff_file}" "${page}")
# gzip -n: no name or time stamp in the archive, so that the same page gives the same bytes.
execute_process(COMMAND gzip -9 -n -f "${roff_file}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${roff_file}")
endif()
