include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# libkxwinapi.so stands where the Windows system libraries would: it ships beside the SDK.
set_target_properties(KavrixSDK kxwinapi PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS KavrixSDK kxwinapi EXPORT KavrixSDKTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kavrix DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT KavrixSDKTargets NAMESPACE KavrixSDK:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KavrixSDK)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KavrixSDKConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KavrixSDKConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KavrixSDK)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KavrixSDKConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KavrixSDKConfig.cmake ${PROJECT_BINARY_DIR}/KavrixSDKConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/KavrixSDK)

# The pkg-config file finds the prefix from its own place, so the installed tree works wherever
# it is put.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  message(FATAL_ERROR "CMAKE_INSTALL_LIBDIR and CMAKE_INSTALL_INCLUDEDIR must be relative to the prefix")
endif()
file(RELATIVE_PATH KX_PC_RELATIVE_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KX_PC_RELATIVE_PREFIX "${KX_PC_RELATIVE_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/kavrixsdk.pc.in ${PROJECT_BINARY_DIR}/kavrixsdk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kavrixsdk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
