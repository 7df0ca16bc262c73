# Included by CTest after test discovery; engine_io_tests_TESTS lists the discovered tests.
foreach(test IN LISTS engine_io_tests_TESTS)
  if(test MATCHES "^KeyValueStoreCrashTest\\.")
    set_tests_properties("${test}" PROPERTIES LABELS "crash")
  endif()
endforeach()
