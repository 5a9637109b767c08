zenvar_test(zenvar_stored_record_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/account_cache_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/client_mod_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/installation_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/migration_records_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mod_manifest_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_records_test.cpp
  DEPENDS zenvar_records
)
