# Writes the page's ODT part, qaw-viewer-odt.js: a plain script (the page loads it with a
# script element, which works from file://) that defines qawViewerOdt, the part's glue
# factory and its WebAssembly as a string of one character a byte.
# -DMODULE_JS -DMODULE_WASM -DOUTPUT
cmake_minimum_required(VERSION 3.25)
file(READ ${MODULE_JS} glue)
if(NOT glue MATCHES "var createQawOdt = ")
  message(FATAL_ERROR "${MODULE_JS} does not define createQawOdt")
endif()
find_program(QAW_NODE node REQUIRED)
execute_process(COMMAND ${QAW_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasm_literal.mjs ${MODULE_WASM}
  ${OUTPUT}.wasm.txt COMMAND_ERROR_IS_FATAL ANY)
file(READ ${OUTPUT}.wasm.txt wasm)
file(REMOVE ${OUTPUT}.wasm.txt)
file(WRITE ${OUTPUT} "// The ODT part of qaw-viewer.html, which loads it from beside itself.
var qawViewerOdt = (() => {
${glue}
return { create: createQawOdt, wasm: '${wasm}' };
})();
")
