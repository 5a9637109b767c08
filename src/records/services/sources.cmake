set(service_record_sources)
