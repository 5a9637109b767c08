zenvar_test(zenvar_preference_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/preferences_test.cpp ${CMAKE_CURRENT_LIST_DIR}/appearance_store_test.cpp
  DEPENDS zenvar_records
)
