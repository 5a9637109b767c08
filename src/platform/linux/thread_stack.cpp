#include "platform/thread_stack.h"

#include <pthread.h>

namespace zenvar::platform {
namespace {

void* run_body(void* body) {
  (*static_cast<std::function<void()>*>(body))();
  return nullptr;
}

}  // namespace

Status run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0) return std::unexpected(Error::from_errno(error));
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  if (error == 0) error = pthread_create(&thread, &attributes, run_body, &body);
  pthread_attr_destroy(&attributes);
  if (error != 0) return std::unexpected(Error::from_errno(error));
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace zenvar::platform
