#pragma once

// The values that set-up registers once and every command shares for the life of the process:
// the core's handle, the server store, the plan stores… Each is registered under its type, and a
// command asks for it by type; each value guards its own data.

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace zenvar {

class ManagedStates {
 public:
  ManagedStates() = default;
  ManagedStates(ManagedStates&&) noexcept = default;
  ManagedStates& operator=(ManagedStates&&) noexcept = default;
  ManagedStates(const ManagedStates&) = delete;
  ManagedStates& operator=(const ManagedStates&) = delete;

  // Registers the value of type T; a value of that type registered before is replaced.
  template <class T>
  void manage(T value) {
    values_.insert_or_assign(std::type_index(typeid(T)), std::make_shared<T>(std::move(value)));
  }

  // The same for a value that others may hold too.
  template <class T>
  void manage_shared(std::shared_ptr<T> value) {
    values_.insert_or_assign(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value)));
  }

  // Registers a value of type T made in place from `arguments`, for a type that cannot move
  // (one holding its own locks); a value of that type registered before is replaced.
  template <class T, class... Arguments>
  void emplace(Arguments&&... arguments) {
    values_.insert_or_assign(std::type_index(typeid(T)), std::make_shared<T>(std::forward<Arguments>(arguments)...));
  }

  // The registered value of type T, or null when none is.
  template <class T>
  T* find() const {
    const auto found = values_.find(std::type_index(typeid(T)));
    return found == values_.end() ? nullptr : static_cast<T*>(found->second.get());
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace zenvar
