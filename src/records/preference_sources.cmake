# The appearance preferences record and its file, validation and command argument.
set(preference_sources preferences.cpp appearance_store.cpp)
