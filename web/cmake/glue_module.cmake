# A module's glue script as an ES module: the same code, exporting its factory.
# -DINPUT -DOUTPUT -DNAME (the factory's name)
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} glue)
if(NOT glue MATCHES "var ${NAME} = ")
  message(FATAL_ERROR "${INPUT} does not define ${NAME}")
endif()
file(WRITE ${OUTPUT} "${glue}\nexport default ${NAME};\n")
