# Project-wide compile options and warnings, as INTERFACE targets linked PRIVATE.
add_library(quendra_options INTERFACE)
add_library(quendra::options ALIAS quendra_options)
target_compile_features(quendra_options INTERFACE cxx_std_20)

add_library(quendra_warnings INTERFACE)
add_library(quendra::warnings ALIAS quendra_warnings)
target_compile_options(quendra_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough -Wconversion -Wsign-conversion
)
if(QUENDRA_WERROR)
  target_compile_options(quendra_warnings INTERFACE -Werror)
endif()

if(QUENDRA_SANITIZE)
  # Applied globally so every target and test shares one runtime.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QUENDRA_BUILD_FUZZ)
  # Coverage feedback from every library under test, not just from the fuzz entry points.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
