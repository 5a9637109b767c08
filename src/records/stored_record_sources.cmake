set(stored_record_sources)
