# Every dependency comes from Debian's packages (scripts/install-deps).
find_package(Threads REQUIRED)
find_package(glog 0.6 REQUIRED CONFIG)
find_package(tinyxml2 REQUIRED CONFIG)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)

# libyuv ships neither a CMake package nor a .pc file.
find_path(LIBYUV_INCLUDE_DIR libyuv.h REQUIRED)
find_library(LIBYUV_LIBRARY yuv REQUIRED)
find_package(JPEG REQUIRED)
add_library(kx_libyuv INTERFACE)
target_include_directories(kx_libyuv SYSTEM INTERFACE ${LIBYUV_INCLUDE_DIR})
target_compile_definitions(kx_libyuv INTERFACE HAVE_JPEG)
target_link_libraries(kx_libyuv INTERFACE ${LIBYUV_LIBRARY} JPEG::JPEG)

# The filter tests and benchmarks make their MJPEG samples with libturbojpeg.
if(KX_BUILD_TESTS OR KX_BUILD_BENCH)
  pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
endif()
