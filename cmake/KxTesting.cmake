include(GoogleTest)
find_package(GTest REQUIRED)

# The environment of the tests that show emulated cameras to the real libusb: umockdev's preload.
set(KX_UMOCKDEV_ENVIRONMENT "LD_PRELOAD=${KX_UMOCKDEV_PRELOAD}")

# kx_add_gtest(<name> SOURCES ... [LIBS ...] [TIMEOUT s] [UMOCKDEV])
# Every test case runs in its own process (the log manager, the configuration store and the
# USB context are process-wide) inside a fresh working directory made by the test main.
# The unit or integration label comes from the folder the test is in; UMOCKDEV adds the umockdev
# label and runs the cases under the preload. There is no slow label: no test takes much more
# than two seconds, and the suite runs in parallel.
function(kx_add_gtest name)
  cmake_parse_arguments(T "UMOCKDEV" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(T_LABELS OR T_ENVIRONMENT)
    message(FATAL_ERROR "kx_add_gtest(${name}): the folder gives the unit or integration label; "
      "UMOCKDEV adds the umockdev label and the preload environment")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 60)
  endif()
  set(properties TIMEOUT ${T_TIMEOUT})
  if(T_UMOCKDEV)
    list(APPEND properties LABELS umockdev ENVIRONMENT ${KX_UMOCKDEV_ENVIRONMENT})
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE kx_test_support ${T_LIBS} kx_warnings)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()
