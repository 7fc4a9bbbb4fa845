# Writes the manual page of dovev-cli from the help text the program prints, so that the two
# never differ.  cmake -DCLI=path/to/dovev-cli -DOUT=dovev-cli.1 -DVERSION=x.y -P manpage.cmake
# The help text: description lines, then "usage:", then for each command a line
# "  dovev-cli SYNOPSIS" and, indented further, lines that say what it does.
execute_process(COMMAND ${CLI} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${CLI} --help failed")
endif()

function(roff_escape text out)
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# CMake lists are separated by ";": the help text's own ones are kept aside meanwhile.
string(REPLACE ";" "<semicolon>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(description "")
set(commands "")
set(synopsis "")
set(in_usage FALSE)
foreach(line IN LISTS lines)
  if(line STREQUAL "usage:")
    set(in_usage TRUE)
  elseif(NOT in_usage)
    roff_escape("${line}" text)
    string(APPEND description "${text}\n")
  elseif(line MATCHES "^  dovev-cli (.*)$")
    roff_escape("${CMAKE_MATCH_1}" text)
    string(APPEND synopsis ".B dovev\\-cli\n${text}\n.br\n")
    string(APPEND commands ".TP\n.B dovev\\-cli ${text}\n")
  elseif(line MATCHES "^      (.*)$")
    roff_escape("${CMAKE_MATCH_1}" text)
    string(APPEND commands "${text}\n")
  endif()
endforeach()

file(WRITE ${OUT}
".TH DOVEV\\-CLI 1 \"\" \"DOVEV ${VERSION}\" \"User Commands\"
.SH NAME
dovev\\-cli \\- the command line of DOVEV, a catalogue of dynamical systems
.SH SYNOPSIS
${synopsis}.SH DESCRIPTION
${description}Output is UTF\\-8, one line per item, fields separated by tabs.
A command line that is not understood gives the usage text and exit status 2.
.SH COMMANDS
${commands}")
