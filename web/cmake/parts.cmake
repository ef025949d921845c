# Writes page/parts.js: the viewer's markup and style as strings, which the page and the
# element put where the viewer goes. -DMARKUP -DSTYLE -DOUTPUT
cmake_minimum_required(VERSION 3.25)

# quoted(FILE VARIABLE): the file's text as a JavaScript string in single quotes.
function(quoted file variable)
  file(READ ${file} text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  string(REPLACE "\n" "\\n" text "${text}")
  set(${variable} "'${text}'" PARENT_SCOPE)
endfunction()

quoted(${MARKUP} markup)
quoted(${STYLE} style)
file(WRITE ${OUTPUT} "// Written from viewer.html and viewer.css by web/cmake/parts.cmake.
export const MARKUP = ${markup};
export const STYLE = ${style};
")
