# The module's glue script as an ES module: the same code, exporting its factory.
# -DINPUT -DOUTPUT
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} glue)
if(NOT glue MATCHES "var createQawModule = ")
  message(FATAL_ERROR "${INPUT} does not define createQawModule")
endif()
file(WRITE ${OUTPUT} "${glue}\nexport default createQawModule;\n")
