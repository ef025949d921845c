# Writes the self-contained page: the module's glue script, its WebAssembly as a string of
# one character a byte, the viewer's modules joined into one script, and its style, all in
# one file that opens from file:// without a server. The scripts are minified.
# -DPAGE_DIR (web/page) -DMODULES (the modules' paths, comma-separated, in an order where
# each comes after those it imports) -DMODULE_JS -DMODULE_WASM -DOUTPUT
cmake_minimum_required(VERSION 3.25)

file(READ ${PAGE_DIR}/qaw-viewer.html page)
file(READ ${MODULE_JS} glue)
include(${CMAKE_CURRENT_LIST_DIR}/page_scripts.cmake)
qaw_wasm_literal(${MODULE_WASM} wasm)

# The modules share one module script's scope: their imports of each other go, and so does
# `export` before their declarations. Any other import or export would change their meaning.
string(REPLACE "," ";" MODULES "${MODULES}")
set(script "")
set(names "")
foreach(module IN LISTS MODULES)
  file(READ ${module} text)
  get_filename_component(module ${module} NAME)
  string(REGEX REPLACE "\nimport {[^}\n]*} from '(\\.|\\.\\.)/[a-z/-]+\\.js';" "" text "${text}")
  string(REGEX REPLACE "\nimport [a-zA-Z]+ from '\\./qaw-module\\.js';" "" text "${text}")
  string(REGEX REPLACE "(^|\n)export (async function|function|class|const|let) " "\\1\\2 " text
    "${text}")
  if(text MATCHES "(^|\n)(import|export)[ {]" OR text MATCHES "\nimport {[^}]* as ")
    message(FATAL_ERROR "${module}: an import or export the page cannot join")
  endif()
  # Two modules' names for one thing would meet in the joined scope.
  string(REGEX MATCHALL "\n(async function|function|class|const|let) [A-Za-z_$][A-Za-z0-9_$]*"
    declared "${text}")
  foreach(declaration IN LISTS declared)
    string(REGEX REPLACE ".* " "" name "${declaration}")
    if(name IN_LIST names)
      message(FATAL_ERROR "${module}: ${name} is declared by another module too")
    endif()
    list(APPEND names ${name})
  endforeach()
  string(APPEND script "// ---- ${module}\n${text}\n")
endforeach()
qaw_minified(glue script)
qaw_minified(script module)
qaw_with_wasm(script "${wasm}" "the minified script")
foreach(part glue script)
  if("${${part}}" MATCHES "</script")
    message(FATAL_ERROR "the ${part} holds a closing script tag and cannot be inlined")
  endif()
endforeach()
string(REPLACE "@QAW_GLUE@" "${glue}" page "${page}")
string(REPLACE "@QAW_SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
