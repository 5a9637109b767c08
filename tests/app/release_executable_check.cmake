# The launcher as it ships holds no test hook: no --automation switch, no reading of the
# test-only network settings, no use of WebKit's automation and none of the test executables' own
# commands, neither in the executable nor in its window module. The test-hooks executable and its module, checked the same way, show that
# the check sees them where they are.
#   cmake -DLAUNCHER=<zenvarlauncher> -DLAUNCHER_WINDOW=<its window module>
#         -DTEST_HOOKS_LAUNCHER=<zenvarlauncher-test-hooks> -DTEST_HOOKS_WINDOW=<its window module>
#         -P <this file>
set(hook_pattern "--automation|ZENVARLAUNCHER_TEST_|set_automation_allowed|is-controlled-by-automation|test_hold_answer|test_held_answers|test_startup_marks")
foreach(shipped "${LAUNCHER}" "${LAUNCHER_WINDOW}")
  file(STRINGS "${shipped}" found REGEX "${hook_pattern}")
  if(found)
    message(FATAL_ERROR "${shipped} holds test hooks: ${found}")
  endif()
endforeach()
file(STRINGS "${TEST_HOOKS_LAUNCHER}" expected REGEX "${hook_pattern}")
file(STRINGS "${TEST_HOOKS_WINDOW}" expected_in_window REGEX "${hook_pattern}")
list(APPEND expected ${expected_in_window})
foreach(needed "--automation" "ZENVARLAUNCHER_TEST_CONNECT_TO" "ZENVARLAUNCHER_TEST_CA_FILE"
               "ZENVARLAUNCHER_TEST_SRV_NAMESERVER" "ZENVARLAUNCHER_TEST_PAGE_SCRIPT" "ZENVARLAUNCHER_TEST_UNPACK_HOLD"
               "ZENVARLAUNCHER_TEST_LOOP_HOLD" "ZENVARLAUNCHER_TEST_END_HOLD" "ZENVARLAUNCHER_TEST_TERMINATION_PATIENCE_MS"
               "ZENVARLAUNCHER_TEST_KEYRING_DEADLINE_MS" "ZENVARLAUNCHER_TEST_SPOTIFY_CALLBACK_PORT"
               "webkit_web_context_set_automation_allowed" "test_hold_answer" "test_held_answers"
               "test_startup_marks")
  string(FIND "${expected}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not see ${needed} in zenvarlauncher-test-hooks or its window module")
  endif()
endforeach()
