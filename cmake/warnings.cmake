# Warnings as errors for the project's own targets; sanitizers on request.
add_library(brakmoor_warnings INTERFACE)
target_compile_options(brakmoor_warnings INTERFACE -Wall -Wextra -Wpedantic -Werror)

if(BRAKMOOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
