#pragma once

// What a request line sent to the sign-in's loopback listener means: the page to answer with
// and, for this sign-in's own answer, the end of the wait. Kept apart from the sockets so every
// shape of request a browser or a stranger can send is checked on its own.

#include <optional>
#include <string>
#include <string_view>

#include "auth/sign_in_pages.h"
#include "foundation/error.h"

namespace zenvar {

struct SignInVerdict {
  SignInPage page;
  // Set only for the answer carrying this sign-in's state: the code, or "Microsoft girişi
  // tamamlanmadı (<error>)." when the identity platform sent an error (which wins over a code).
  std::optional<Result<std::string>> outcome;
};

// The verdict on one request line (with or without its "\r"); none for a line that is no HTTP
// request at all, which is closed unanswered. Only a GET of "/" with a code or an error can end
// the wait; a missing or foreign state, or a repeated code, error or state, is invalid.
std::optional<SignInVerdict> judge_sign_in_request(std::string_view line, std::string_view state);

}  // namespace zenvar
