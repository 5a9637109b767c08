#pragma once

// The one-time secrets of a browser sign-in: the PKCE verifier and its S256 challenge (RFC
// 7636), and the state that ties the browser's answer to this sign-in.

#include <string>
#include <string_view>

namespace zenvar {

struct SignInSecrets {
  std::string verifier;   // 64 lower-case hexadecimal digits: two random UUIDs without hyphens
  std::string challenge;  // URL-safe Base64 of the verifier's SHA-256, without padding
  std::string state;      // a third random UUID's 32 hexadecimal digits
};

// Fresh secrets from the system's cryptographic random source.
SignInSecrets make_sign_in_secrets();

// The S256 challenge of a verifier.
std::string pkce_challenge(std::string_view verifier);

}  // namespace zenvar
