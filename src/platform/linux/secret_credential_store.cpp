#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace zenvar::platform {
namespace {

// Items carry the schema name and the two attributes that identify an entry; nothing else.
const SecretSchema* credential_schema() {
  static const SecretSchema schema = {
      "org.zenvarlauncher.Credential",
      SECRET_SCHEMA_NONE,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
  };
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

std::unexpected<Error> store_failure(const ErrorPtr& error) {
  return fail("Platform secure storage failure: " + std::string(error ? error->message : "unknown error"));
}

// The user's Secret Service with an open session. When no service answers on the session bus
// (or there is no bus) the store is unusable, which is reported as such.
Result<ServicePtr> connect() {
  GError* raw_error = nullptr;
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw_error));
  const ErrorPtr error(raw_error);
  if (!service) {
    return fail("Couldn't access platform secure storage: " + std::string(error ? error->message : "unknown error"));
  }
  return service;
}

TablePtr attributes_of(const CredentialEntry& entry) {
  return TablePtr(secret_attributes_build(credential_schema(), "service", entry.service().c_str(), "user",
                                          entry.user().c_str(), nullptr));
}

class SecretServiceStore final : public CredentialStore {
 protected:
  Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) override {
    auto service = connect();
    if (!service) return std::unexpected(service.error());
    GError* raw_error = nullptr;
    const ValuePtr value(secret_service_lookup_sync(service->get(), credential_schema(), attributes_of(entry).get(),
                                                    nullptr, &raw_error));
    const ErrorPtr error(raw_error);
    if (error) return store_failure(error);
    if (!value) return std::optional<std::string>();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::optional<std::string>(std::string(bytes, length));
  }

  Status write_secret(const CredentialEntry& entry, std::string_view secret) override {
    auto service = connect();
    if (!service) return std::unexpected(service.error());
    const ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GError* raw_error = nullptr;
    // An item with the same attributes is replaced, so an entry never exists twice.
    const gboolean stored = secret_service_store_sync(service->get(), credential_schema(), attributes_of(entry).get(),
                                                      SECRET_COLLECTION_DEFAULT, entry.target_name().c_str(),
                                                      value.get(), nullptr, &raw_error);
    const ErrorPtr error(raw_error);
    if (!stored) return store_failure(error);
    return {};
  }

  Result<bool> remove_secret(const CredentialEntry& entry) override {
    auto service = connect();
    if (!service) return std::unexpected(service.error());
    GError* raw_error = nullptr;
    const gboolean removed =
        secret_service_clear_sync(service->get(), credential_schema(), attributes_of(entry).get(), nullptr, &raw_error);
    const ErrorPtr error(raw_error);
    if (error) return store_failure(error);
    return removed != FALSE;
  }
};

}  // namespace

std::unique_ptr<CredentialStore> make_secret_service_store() { return std::make_unique<SecretServiceStore>(); }

}  // namespace zenvar::platform
