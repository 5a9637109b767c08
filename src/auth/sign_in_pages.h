#pragma once

// The short pages the sign-in's loopback listener answers the browser with, in the interface's
// language.

#include <optional>
#include <string>
#include <string_view>

namespace zenvar {

enum class SignInPage {
  SignedIn,   // the identity platform sent a code
  Cancelled,  // the identity platform sent an error
  Invalid,    // a request that is not this sign-in's answer
  NotFound,   // anything else the browser asks for (an icon, another path)
};

// The whole HTTP answer: the status line, the headers "Content-Type: text/html; charset=utf-8",
// "Content-Length" and "Connection: close", and the page. The page's text is in the language
// of that code ("en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru", "tr"); without a language,
// or with another one, it holds the Turkish and the English text. The not-found page has none.
std::string sign_in_answer(SignInPage page, std::optional<std::string_view> language);

}  // namespace zenvar
