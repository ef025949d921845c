# Writes the page's ODT part, qaw-viewer-odt.js: a plain script (the page loads it with a
# script element, which works from file://) that defines qawViewerOdt, the part's glue
# factory and its WebAssembly as a string of one character a byte; minified.
# -DMODULE_JS -DMODULE_WASM -DOUTPUT
cmake_minimum_required(VERSION 3.25)
file(READ ${MODULE_JS} glue)
if(NOT glue MATCHES "var createQawOdt = ")
  message(FATAL_ERROR "${MODULE_JS} does not define createQawOdt")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/page_scripts.cmake)
qaw_wasm_literal(${MODULE_WASM} wasm)
set(part "var qawViewerOdt = (() => {
${glue}
return { create: createQawOdt, wasm: '@QAW_WASM@' };
})();
")
qaw_minified(part script)
qaw_with_wasm(part "${wasm}" "the minified part")
file(WRITE ${OUTPUT} "// The ODT part of qaw-viewer.html, which loads it from beside itself.
${part}
")
