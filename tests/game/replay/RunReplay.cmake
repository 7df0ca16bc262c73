# Plays one kept replay with the game's executable and fails with the frame where the run
# parts from the recording. Arguments: -DGAME=<quendra> -DREPLAY=<file> [-DEXPECT=<regex>]
# (with EXPECT, the replay must fail and its message match: a tampered recording).
set(ENV{SDL_AUDIODRIVER} dummy)
string(RANDOM LENGTH 12 tag)
set(ENV{QUENDRA_SAVE_DIR} "${CMAKE_CURRENT_BINARY_DIR}/replay-save-${tag}")
execute_process(COMMAND "${GAME}" --headless --replay "${REPLAY}"
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "$ENV{QUENDRA_SAVE_DIR}")
string(REGEX MATCH "quendra: [^\n]*" verdict "${err}")
if(DEFINED EXPECT)
  if(code EQUAL 0 OR NOT verdict MATCHES "${EXPECT}")
    message(FATAL_ERROR "The tampered replay ${REPLAY} should part with '${EXPECT}'; got (${code}):\n${out}${verdict}")
  endif()
  message(STATUS "${verdict}")
elseif(NOT code EQUAL 0)
  message(FATAL_ERROR "${verdict}\n"
          "If the change to the simulation or to the levels is meant, record the kept replays again with "
          "scripts/record-replays.sh and commit them.\n${err}")
else()
  message(STATUS "${out}")
endif()
