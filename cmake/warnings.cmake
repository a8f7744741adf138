# Warnings for the project's own targets, as errors in our development and CI builds
# (BRAKMOOR_WERROR, which the scripts turn on) but not in a user's or packager's build;
# sanitizers on request.
option(BRAKMOOR_WERROR "Treat warnings as errors (development and CI builds)" OFF)
add_library(brakmoor_warnings INTERFACE)
target_compile_options(brakmoor_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(BRAKMOOR_WERROR)
  target_compile_options(brakmoor_warnings INTERFACE -Werror)
endif()

if(BRAKMOOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
