# The DOS code page's characters as the build machine's iconv gives them, the same table
# qaw builds at run time, for the page's writers, which have no iconv of their own:
# -DOUTPUT=header.
execute_process(
  COMMAND bash -c "for i in $(seq 0 255); do printf \"\\\\$(printf %03o $i)\"; done | iconv -f IBM437 -t UTF-32LE | od -An -v -tx4"
  OUTPUT_VARIABLE words RESULT_VARIABLE failed)
string(REGEX MATCHALL "[0-9a-f]+" words "${words}")
list(LENGTH words count)
if(failed OR NOT count EQUAL 256)
  message(FATAL_ERROR "iconv gave ${count} characters of IBM437, not 256")
endif()
list(TRANSFORM words PREPEND "0x")
list(JOIN words ", " table)
file(WRITE ${OUTPUT} "// Made by code_page_table.cmake from iconv's IBM437.\n#pragma once\n\n"
  "inline constexpr char32_t kIbm437[256] = {${table}};\n")
