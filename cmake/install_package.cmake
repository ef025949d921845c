# The install's CMake package and pkg-config files, for hosts built against an installed copy.
include(CMakePackageConfigHelpers)

set(QAW_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qawfilter)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/qawfilterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/qawfilterConfig.cmake INSTALL_DESTINATION ${QAW_PACKAGE_DIR})
# 0.x: a minor version may change the kit's interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/qawfilterConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(EXPORT qawfilterTargets NAMESPACE qaw:: DESTINATION ${QAW_PACKAGE_DIR} COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/qawfilterConfig.cmake
  ${PROJECT_BINARY_DIR}/qawfilterConfigVersion.cmake DESTINATION ${QAW_PACKAGE_DIR} COMPONENT dev)

# pkg-config files find the prefix from their own folder, wherever the install is put.
file(RELATIVE_PATH QAW_PC_PREFIX_FROM_PCDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
  ${CMAKE_INSTALL_PREFIX})
set(QAW_PC_FILES qawfilter)
if(QAW_BUILD_HOST)
  list(APPEND QAW_PC_FILES qawhost)
endif()
foreach(pc ${QAW_PC_FILES})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT dev)
endforeach()
