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

configure_file(${PROJECT_SOURCE_DIR}/cmake/kavrixsdk.pc.in ${PROJECT_BINARY_DIR}/kavrixsdk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kavrixsdk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
