# Fails when the game binary links the debug options panel or Dear ImGui: a build without the panel
# (the release preset) must hold none of it. Run as: cmake -DBINARY=<file> -P CheckNoDebugPanel.cmake
find_program(NM nm REQUIRED)
find_program(GREP grep REQUIRED)
execute_process(COMMAND "${NM}" "${BINARY}" RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "nm could not read the symbols of ${BINARY}: ${err}")
endif()
# Mangled names carry the class names as they are (5ImGui, 12DebugOptions); grep reads them fast.
execute_process(COMMAND "${NM}" "${BINARY}"
                COMMAND "${GREP}" -E "ImGui|imgui|DebugOptions|DebugOverlay"
                OUTPUT_VARIABLE found RESULT_VARIABLE grep_code)
if(grep_code EQUAL 0)
  string(REGEX MATCHALL "[^\n]+" lines "${found}")
  list(LENGTH lines count)
  list(SUBLIST lines 0 5 sample)
  string(REPLACE ";" "\n  " sample "${sample}")
  message(FATAL_ERROR "${BINARY} links the debug panel (${count} symbols), e.g.\n  ${sample}")
endif()
message(STATUS "${BINARY}: no debug panel symbol")
