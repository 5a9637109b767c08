set(preference_sources)
