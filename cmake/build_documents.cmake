# qaw_build_documents(TARGET FOLDER KIND MARKUP...): each markup file made into FOLDER/NAME.qaw
# by the qaw command, as users make documents, and TARGET (built by default) for them all.
# KIND names them in the build's messages.
include_guard(GLOBAL)

function(qaw_build_documents target folder kind)
  set(documents)
  foreach(source ${ARGN})
    get_filename_component(name ${source} NAME_WE)
    set(document ${folder}/${name}.qaw)
    add_custom_command(OUTPUT ${document}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND $<TARGET_FILE:qaw> build ${source} -o ${document}
      DEPENDS qaw ${source}
      COMMENT "Building the ${kind} ${name}.qaw"
      VERBATIM)
    list(APPEND documents ${document})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${documents})
endfunction()
