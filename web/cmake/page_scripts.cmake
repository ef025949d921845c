# What the page's assembling scripts share. Included by assemble_page.cmake and
# assemble_odt_part.cmake, which run with -P.
find_program(QAW_NODE node REQUIRED)

# qaw_wasm_literal(WASM VARIABLE): the WebAssembly file as the body of a string in single
# quotes (wasm_literal.mjs).
function(qaw_wasm_literal wasm variable)
  set(temporary ${OUTPUT}.wasm.txt)
  execute_process(COMMAND ${QAW_NODE} ${CMAKE_CURRENT_LIST_DIR}/wasm_literal.mjs ${wasm}
    ${temporary} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${temporary} text)
  file(REMOVE ${temporary})
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# qaw_minified(VARIABLE module|script): the script in VARIABLE, minified (minify.mjs).
function(qaw_minified variable kind)
  set(temporary ${OUTPUT}.${variable}.js)
  file(WRITE ${temporary} "${${variable}}")
  execute_process(COMMAND ${QAW_NODE} ${CMAKE_CURRENT_LIST_DIR}/minify.mjs ${temporary}
    ${temporary}.min ${kind} COMMAND_ERROR_IS_FATAL ANY)
  file(READ ${temporary}.min text)
  file(REMOVE ${temporary} ${temporary}.min)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# qaw_with_wasm(VARIABLE WASM WHAT): the minified script in VARIABLE with the WebAssembly
# literal in its one place for it; WHAT names the script in the error.
function(qaw_with_wasm variable wasm what)
  string(REGEX MATCHALL "'@QAW_WASM@'" placeholders "${${variable}}")
  list(LENGTH placeholders placeholders)
  if(NOT placeholders EQUAL 1)
    message(FATAL_ERROR "${what} holds ${placeholders} places for the WebAssembly, not 1")
  endif()
  string(REPLACE "@QAW_WASM@" "${wasm}" text "${${variable}}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()
