# Every target of the project gets the same strict warnings; third-party headers come in
# as system headers and stay quiet.
add_compile_options(-Wall -Wextra -Wpedantic -Werror)
if(VISTRAMA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
