# The launcher as it ships holds no test hook: no --automation switch, no reading of the
# test-only network settings and no use of WebKit's automation. The test-hooks executable,
# checked the same way, shows that the check sees them where they are.
#   cmake -DLAUNCHER=<zenvarlauncher> -DTEST_HOOKS_LAUNCHER=<zenvarlauncher-test-hooks> -P <this file>
set(hook_pattern "--automation|ZENVARLAUNCHER_TEST_|set_automation_allowed|is-controlled-by-automation")
file(STRINGS "${LAUNCHER}" found REGEX "${hook_pattern}")
if(found)
  message(FATAL_ERROR "zenvarlauncher holds test hooks: ${found}")
endif()
file(STRINGS "${TEST_HOOKS_LAUNCHER}" expected REGEX "${hook_pattern}")
foreach(needed "--automation" "ZENVARLAUNCHER_TEST_CONNECT_TO" "ZENVARLAUNCHER_TEST_CA_FILE"
               "ZENVARLAUNCHER_TEST_SRV_NAMESERVER" "ZENVARLAUNCHER_TEST_PAGE_SCRIPT"
               "webkit_web_context_set_automation_allowed")
  string(FIND "${expected}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check does not see ${needed} in zenvarlauncher-test-hooks")
  endif()
endforeach()
