#include "platform/credential_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>

#include "platform/linux/session_bus.h"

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
struct ItemListFree {
  void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};

using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, ObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, ObjectUnref>;
using ItemPtr = std::unique_ptr<SecretItem, ObjectUnref>;
using ItemList = std::unique_ptr<GList, ItemListFree>;
using TablePtr = std::unique_ptr<GHashTable, TableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;

// Whether the bus answered that nobody serves the name the call was sent to.
bool nobody_serves(const GError& error) {
  return g_error_matches(&error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(&error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

// The failure of a call: no answer by the deadline, else `problem` with the system's text. When
// no program serves the Secret Service, our sentence says so and the bus's English wording is
// only its cause, so that the player reads why in the interface's language.
Error call_failure(KeyringProblem problem, const ErrorPtr& error, const Deadline& deadline) {
  if (deadline.passed()) return keyring_error(KeyringProblem::NoAnswer);
  if (!error) return keyring_error(problem);
  if (nobody_serves(*error)) {
    return keyring_error(KeyringProblem::Unavailable, Error(std::string(kNoSecretServiceText), Error(error->message)));
  }
  return keyring_error(problem, Error(error->message));
}

// The user's Secret Service with an open session. When no service answers on the session bus
// (or there is no bus) the store is unusable, which is reported as such.
Result<ServicePtr> connect(const Deadline& deadline) {
  if (!session_bus_usable()) {
    return std::unexpected(keyring_error(KeyringProblem::Unavailable, Error(std::string(kNoSessionBusText))));
  }
  GError* raw_error = nullptr;
  std::unique_ptr<GDBusConnection, ObjectUnref> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, deadline.cancellable(), &raw_error));
  if (!bus) return std::unexpected(call_failure(KeyringProblem::Unavailable, ErrorPtr(raw_error), deadline));
  // The shared bus connection would end the whole program when the bus goes away.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &raw_error));
  const ErrorPtr error(raw_error);
  if (!service) return std::unexpected(call_failure(KeyringProblem::Unavailable, error, deadline));
  return service;
}

// The default keyring, where new entries go, or none when the user has none.
Result<CollectionPtr> find_default_keyring(SecretService* service, const Deadline& deadline) {
  GError* raw_error = nullptr;
  CollectionPtr keyring(secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                         deadline.cancellable(), &raw_error));
  if (const ErrorPtr error(raw_error); error) return std::unexpected(call_failure(KeyringProblem::Refused, error, deadline));
  return keyring;
}

// The default keyring when a new entry can go there now. Only an existing, unlocked one is
// written to: creating or unlocking one would ask the user through a prompt.
Result<CollectionPtr> writable_keyring(SecretService* service, const Deadline& deadline) {
  auto keyring = find_default_keyring(service, deadline);
  if (!keyring) return keyring;
  if (!*keyring) return std::unexpected(keyring_error(KeyringProblem::NoKeyring));
  if (secret_collection_get_locked(keyring->get())) return std::unexpected(keyring_error(KeyringProblem::Locked));
  return keyring;
}

// An entry that was not found is absent only when the default keyring, where entries are
// written, is open: a locked keyring may not show what it holds.
Status nothing_hidden(SecretService* service, const Deadline& deadline) {
  auto keyring = find_default_keyring(service, deadline);
  if (!keyring) return std::unexpected(keyring.error());
  if (*keyring && secret_collection_get_locked(keyring->get())) return std::unexpected(keyring_error(KeyringProblem::Locked));
  return {};
}

TablePtr attributes_of(const CredentialEntry& entry) {
  return TablePtr(secret_attributes_build(credential_schema(), "service", entry.service().c_str(), "user",
                                          entry.user().c_str(), nullptr));
}

// The entry's items. Locked items are listed but never unlocked: unlocking asks the user
// through a prompt, and the launcher never waits for one.
Result<ItemList> find_items(SecretService* service, const CredentialEntry& entry, SecretSearchFlags flags,
                            const Deadline& deadline) {
  GError* raw_error = nullptr;
  ItemList items(secret_service_search_sync(service, credential_schema(), attributes_of(entry).get(), flags,
                                            deadline.cancellable(), &raw_error));
  const ErrorPtr error(raw_error);
  if (error) return std::unexpected(call_failure(KeyringProblem::Refused, error, deadline));
  return items;
}

class SecretServiceStore final : public CredentialStore {
 public:
  explicit SecretServiceStore(std::chrono::milliseconds deadline) : deadline_(deadline) {}

 protected:
  Result<std::optional<std::string>> read_secret(const CredentialEntry& entry) override {
    const Deadline deadline(deadline_);
    auto service = connect(deadline);
    if (!service) return std::unexpected(service.error());
    auto items = find_items(service->get(), entry, SECRET_SEARCH_LOAD_SECRETS, deadline);
    if (!items) return std::unexpected(items.error());
    if (!*items) {
      if (auto seen = nothing_hidden(service->get(), deadline); !seen) return std::unexpected(seen.error());
      return std::optional<std::string>();
    }
    auto* item = static_cast<SecretItem*>((*items)->data);
    if (secret_item_get_locked(item)) return std::unexpected(keyring_error(KeyringProblem::Locked));
    const ValuePtr value(secret_item_get_secret(item));
    if (!value) return std::unexpected(keyring_error(KeyringProblem::Refused));
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    return std::optional<std::string>(std::string(bytes, length));
  }

  Status write_secret(const CredentialEntry& entry, std::string_view secret) override {
    const Deadline deadline(deadline_);
    auto service = connect(deadline);
    if (!service) return std::unexpected(service.error());
    auto keyring = writable_keyring(service->get(), deadline);
    if (!keyring) return std::unexpected(keyring.error());
    GError* raw_error = nullptr;
    const ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    // An item with the same attributes is replaced, so an entry never exists twice.
    const ItemPtr item(secret_item_create_sync(keyring->get(), credential_schema(), attributes_of(entry).get(),
                                               entry.target_name().c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE,
                                               deadline.cancellable(), &raw_error));
    const ErrorPtr error(raw_error);
    if (!item) return std::unexpected(call_failure(KeyringProblem::Refused, error, deadline));
    return {};
  }

  Status check_writable_now() override {
    const Deadline deadline(deadline_);
    auto service = connect(deadline);
    if (!service) return std::unexpected(service.error());
    if (auto keyring = writable_keyring(service->get(), deadline); !keyring) return std::unexpected(keyring.error());
    return {};
  }

  Result<bool> remove_secret(const CredentialEntry& entry) override {
    const Deadline deadline(deadline_);
    auto service = connect(deadline);
    if (!service) return std::unexpected(service.error());
    auto items = find_items(service->get(), entry, SECRET_SEARCH_ALL, deadline);
    if (!items) return std::unexpected(items.error());
    if (!*items) {
      if (auto seen = nothing_hidden(service->get(), deadline); !seen) return std::unexpected(seen.error());
      return false;
    }
    for (GList* item = items->get(); item != nullptr; item = item->next) {
      if (secret_item_get_locked(static_cast<SecretItem*>(item->data))) {
        return std::unexpected(keyring_error(KeyringProblem::Locked));
      }
    }
    for (GList* item = items->get(); item != nullptr; item = item->next) {
      GError* raw_error = nullptr;
      secret_item_delete_sync(static_cast<SecretItem*>(item->data), deadline.cancellable(), &raw_error);
      if (const ErrorPtr error(raw_error); error) {
        return std::unexpected(call_failure(KeyringProblem::Refused, error, deadline));
      }
    }
    return true;
  }

 private:
  std::chrono::milliseconds deadline_;
};

}  // namespace

std::unique_ptr<CredentialStore> make_secret_service_store(std::chrono::milliseconds deadline) {
  return std::make_unique<SecretServiceStore>(deadline);
}

}  // namespace zenvar::platform
