# Every target of the project gets the same strict warnings; third-party headers come in
# as system headers and stay quiet. Warnings stop the build only where asked for
# (test.sh and CI), so that a user's or a packager's build never fails on a new
# compiler's warning.
option(VISTRAMA_WERROR "Treat compiler warnings as errors" OFF)
add_compile_options(-Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 at -O3 warns falsely about overlapping copies inside libstdc++'s own string
  # code wherever a literal is joined to a std::string (GCC bug 105329).
  add_compile_options(-Wno-restrict)
endif()
if(VISTRAMA_WERROR)
  add_compile_options(-Werror)
endif()
if(VISTRAMA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VISTRAMA_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
