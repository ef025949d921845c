# Writes the self-contained page: the module's glue script, its WebAssembly as base64, the
# viewer's script and style, the batch's event numbers, the module's numbers and the code
# page's glyphs, all in one file that opens from file:// without a server.
cmake_minimum_required(VERSION 3.25)

file(READ ${PAGE_DIR}/page/qaw-viewer.html page)
file(READ ${PAGE_DIR}/page/viewer.css style)
file(READ ${PAGE_DIR}/page/viewer.js script)
file(READ ${MODULE_JS} glue)

execute_process(COMMAND base64 -w0 ${MODULE_WASM} OUTPUT_VARIABLE wasm COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${wasm}" wasm)

# Event numbers from the host's header, so the two sides cannot drift apart.
file(STRINGS ${PAGE_DIR}/host/viewer_events.h lines REGEX "^ *k[A-Za-z]+ = [0-9]+,")
set(events "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^ *(k[A-Za-z]+) = ([0-9]+),.*" "\\1: \\2, " entry "${line}")
  string(APPEND events "${entry}")
endforeach()

# The module's numbers the page reads operands by (attributes, alignments, units), from the
# module's header.
file(STRINGS ${FILTER_HEADER} lines REGEX "QAW_(ATTRIBUTE|ALIGN|TWIPS)_[A-Z_]+ = [0-9]+")
set(module "")
foreach(line IN LISTS lines)
  string(REGEX MATCHALL "QAW_(ATTRIBUTE|ALIGN|TWIPS)_[A-Z_]+ = [0-9]+" pairs "${line}")
  foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "^QAW_([A-Z_]+) = ([0-9]+)$" "\\1: \\2, " entry "${pair}")
    string(APPEND module "${entry}")
  endforeach()
endforeach()
foreach(name ATTRIBUTE_BOLD ATTRIBUTE_UNDERLINE ATTRIBUTE_ITALIC ATTRIBUTE_SUPERSCRIPT
    ATTRIBUTE_SUBSCRIPT ATTRIBUTE_STRIKE ALIGN_LEFT ALIGN_RIGHT ALIGN_CENTER TWIPS_PER_COLUMN
    TWIPS_PER_LINE_STEP)
  if(NOT module MATCHES "(^| )${name}: ")
    message(FATAL_ERROR "no QAW_${name} in ${FILTER_HEADER}")
  endif()
endforeach()

# Code page 437 as the screen showed it: the public header's glyphs for the control bytes,
# as JavaScript escapes, the rest as iconv maps it. Byte 0 stands for no character: U+FFFD,
# as in every output of qaw, never a blank that passes for a space; 0xFF never reaches the
# page (it is the escape byte).
file(READ ${GLYPHS_HEADER} header)
if(NOT header MATCHES "QAW_SCREEN_GLYPHS\\[[A-Z_]+\\] = {([^}]*)}")
  message(FATAL_ERROR "no table QAW_SCREEN_GLYPHS in ${GLYPHS_HEADER}")
endif()
string(REGEX REPLACE "/\\*[^*]*\\*/" "" table "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[ \n]" "" table "${table}")
string(REGEX REPLACE ",$" "" table "${table}")
string(REPLACE "," ";" table "${table}")
if(NOT header MATCHES "QAW_SCREEN_GLYPH_DELETE = 0x([0-9A-F][0-9A-F][0-9A-F][0-9A-F]),")
  message(FATAL_ERROR "no QAW_SCREEN_GLYPH_DELETE in ${GLYPHS_HEADER}")
endif()
set(delete "\\u${CMAKE_MATCH_1}")
list(POP_FRONT table none)
list(LENGTH table count)
if(NOT none STREQUAL "0" OR NOT count EQUAL 31)
  message(FATAL_ERROR "QAW_SCREEN_GLYPHS holds ${none} and ${count} glyphs, not 0 and 31")
endif()
set(controls "")
foreach(point IN LISTS table)
  if(NOT point MATCHES "^0x([0-9A-F][0-9A-F][0-9A-F][0-9A-F])$")
    message(FATAL_ERROR "QAW_SCREEN_GLYPHS holds ${point}, not 0x and four digits")
  endif()
  string(APPEND controls "\\u${CMAKE_MATCH_1}")
endforeach()
set(high_bytes "")
foreach(byte RANGE 128 255)
  string(ASCII ${byte} c)
  string(APPEND high_bytes "${c}")
endforeach()
file(WRITE ${OUTPUT}.high "${high_bytes}")
execute_process(COMMAND iconv -f IBM437 -t UTF-8 INPUT_FILE ${OUTPUT}.high OUTPUT_VARIABLE high
  COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${OUTPUT}.high)
set(ascii "")
foreach(byte RANGE 32 126)
  string(ASCII ${byte} c)
  string(APPEND ascii "${c}")
endforeach()
string(REPLACE "\\" "\\\\" ascii "${ascii}")
string(REPLACE "'" "\\'" ascii "${ascii}")
set(glyphs "\\uFFFD${controls}${ascii}${delete}${high}")

string(REPLACE "/*@QAW_EVENTS@*/ {}" "{ ${events}}" script "${script}")
string(REPLACE "/*@QAW_MODULE@*/ {}" "{ ${module}}" script "${script}")
string(REPLACE "@QAW_CP437@" "${glyphs}" script "${script}")
string(REPLACE "@QAW_WASM@" "${wasm}" script "${script}")
foreach(part glue script)
  if("${${part}}" MATCHES "</script")
    message(FATAL_ERROR "the ${part} holds a closing script tag and cannot be inlined")
  endif()
endforeach()
string(REPLACE "@QAW_STYLE@" "${style}" page "${page}")
string(REPLACE "@QAW_GLUE@" "${glue}" page "${page}")
string(REPLACE "@QAW_SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
