# qaw_signature(): QAW_SIGNATURE (the signature's offset), QAW_SIGNATURE_FIRST and
# QAW_SIGNATURE_SECOND as decimal numbers, read from the public file-layout header, so that
# the files made for other programs (the LibreOffice component, MIME and magic files) test
# the bytes the module tests.
function(qaw_signature)
  set(header ${PROJECT_SOURCE_DIR}/include/qaw/file_layout.h)
  file(READ ${header} layout)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  foreach(name QAW_SIGNATURE QAW_SIGNATURE_FIRST QAW_SIGNATURE_SECOND)
    if(NOT layout MATCHES "[ \t\n]${name}[ \t]*=[ \t]*(0[xX][0-9A-Fa-f]+|[0-9]+)")
      message(FATAL_ERROR "${header} does not define ${name}")
    endif()
    math(EXPR value "${CMAKE_MATCH_1}")
    set(${name} ${value} PARENT_SCOPE)
  endforeach()
endfunction()
