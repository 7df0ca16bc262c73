# Helpers that keep each folder's CMakeLists.txt to a few lines.
#
#   quendra_add_library(<name> [DIR <dir>] [PUBLIC <libs>...] [PRIVATE <libs>...])
#     A static library of every .cpp below <dir> (default: the current folder),
#     with src/ as its public include root, aliased as quendra::<name>.
#   quendra_add_test(<name> [DIR <dir>] [LIBS <libs>...] [LABELS <labels>...])
#     A GoogleTest executable of every .cpp below <dir>, discovered by CTest.
#   quendra_add_bench(<name> [DIR <dir>] [LIBS <libs>...])
#     A Google Benchmark executable, built into bench/ of the build tree.
#   quendra_add_subdirectories(<dir>)
#     add_subdirectory() for every child folder of <dir> that has a CMakeLists.txt.

set(QUENDRA_SOURCE_ROOT "${PROJECT_SOURCE_DIR}/src")

function(quendra_add_library name)
  cmake_parse_arguments(ARG "" "DIR" "PUBLIC;PRIVATE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${ARG_DIR}/*.h")
  add_library(${name} STATIC ${sources} ${headers})
  add_library(quendra::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC "${QUENDRA_SOURCE_ROOT}")
  target_link_libraries(${name} PUBLIC quendra::options ${ARG_PUBLIC}
                                PRIVATE quendra::warnings ${ARG_PRIVATE})
endfunction()

function(quendra_add_test name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS;LABELS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quendra::warnings GTest::gmock GTest::gtest_main)
  set(props "")
  if(ARG_LABELS)
    set(props PROPERTIES LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}" ${props})
endfunction()

function(quendra_add_bench name)
  cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
  if(NOT sources)
    message(STATUS "${name}: no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quendra::warnings benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()

function(quendra_add_subdirectories dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${dir}" "${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY "${dir}/${child}" AND EXISTS "${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

#   quendra_add_engine_area(<area> [PUBLIC ...] [PRIVATE ...])
#     The library engine_<area> of src/engine/<area>, part of quendra::engine.
function(quendra_add_engine_area area)
  quendra_add_library(engine_${area} ${ARGN})
  set_property(GLOBAL APPEND PROPERTY QUENDRA_ENGINE_AREAS engine_${area})
endfunction()
