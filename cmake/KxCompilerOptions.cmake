# Warning and sanitizer flags shared by every target of the project.
add_library(kx_warnings INTERFACE)
target_compile_options(kx_warnings INTERFACE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
  -Wno-missing-field-initializers)  # designated initializers leave defaulted members out
if(KX_WARNINGS_AS_ERRORS)
  target_compile_options(kx_warnings INTERFACE -Werror)
endif()

if(KX_SANITIZER STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(KX_SANITIZER STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT KX_SANITIZER STREQUAL "")
  message(FATAL_ERROR "KX_SANITIZER must be empty, address or thread")
endif()

# Coverage instrumentation for the code that the fuzz targets drive.
if(KX_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
