#include "platform/termination_requests.h"

#include <signal.h>

#include <array>

namespace zenvar::platform {
namespace {

constexpr std::array<int, 2> kCancelRequests{SIGTERM, SIGINT};

// Written before the handlers are installed and read only by them.
std::atomic<bool>* requested_cancel = nullptr;
std::array<struct sigaction, kCancelRequests.size()> previous_actions{};

static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only touch lock-free atomics");

void on_cancel_request(int) {
  if (requested_cancel != nullptr) requested_cancel->store(true);
  // A second request, of either kind, ends the process.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (const int request : kCancelRequests) ::sigaction(request, &default_action, nullptr);
}

}  // namespace

CancelOnTermination::CancelOnTermination(std::atomic<bool>& cancel) {
  requested_cancel = &cancel;
  struct sigaction action {};
  action.sa_handler = on_cancel_request;
  sigemptyset(&action.sa_mask);
  // Calls in progress carry on; the operation looks at the flag.
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kCancelRequests.size(); ++i) ::sigaction(kCancelRequests[i], &action, &previous_actions[i]);
}

CancelOnTermination::~CancelOnTermination() {
  for (std::size_t i = 0; i < kCancelRequests.size(); ++i) ::sigaction(kCancelRequests[i], &previous_actions[i], nullptr);
  requested_cancel = nullptr;
}

}  // namespace zenvar::platform
