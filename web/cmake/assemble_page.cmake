# Writes the self-contained page: the module's glue script, its WebAssembly as base64, the
# viewer's script and style, the batch's event numbers and the code page's glyphs, all in
# one file that opens from file:// without a server.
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

# Code page 437 as the screen showed it: glyphs for the control bytes, the rest as iconv
# maps it. Byte 0 shows as a blank; 0xFF never reaches the page (it is the escape byte).
set(controls "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")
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
set(glyphs " ${controls}${ascii}⌂${high}")

string(REPLACE "/*@QAW_EVENTS@*/ {}" "{ ${events}}" script "${script}")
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
