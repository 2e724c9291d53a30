# Warning and sanitizer flags shared by every target of the project.
add_library(kx_warnings INTERFACE)
target_compile_options(kx_warnings INTERFACE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-missing-field-initializers)  # designated initializers leave defaulted members out
if(KX_WARNINGS_AS_ERRORS)
  target_compile_options(kx_warnings INTERFACE -Werror)
endif()

# KX_SANITIZER_FLAGS: for compiling and linking alike; the install test builds its consumer with them.
if(KX_SANITIZER STREQUAL "address")
  set(KX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
elseif(KX_SANITIZER STREQUAL "thread")
  set(KX_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(KX_SANITIZER STREQUAL "")
  set(KX_SANITIZER_FLAGS "")
else()
  message(FATAL_ERROR "KX_SANITIZER must be empty, address or thread")
endif()
add_compile_options(${KX_SANITIZER_FLAGS})
add_link_options(${KX_SANITIZER_FLAGS})

# Coverage instrumentation for the code that the fuzz targets drive.
if(KX_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
