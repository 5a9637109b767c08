#include "auth/pkce.h"

#include <openssl/evp.h>

#include <array>

#include "foundation/base64.h"
#include "foundation/uuid.h"

namespace zenvar {

SignInSecrets make_sign_in_secrets() {
  SignInSecrets secrets;
  secrets.verifier = Uuid::random_v4().to_simple() + Uuid::random_v4().to_simple();
  secrets.challenge = pkce_challenge(secrets.verifier);
  secrets.state = Uuid::random_v4().to_simple();
  return secrets;
}

std::string pkce_challenge(std::string_view verifier) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  // SHA-256 of bytes in memory cannot fail short of running out of memory, which ends the program anyway.
  EVP_Digest(verifier.data(), verifier.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return base64url_encode_unpadded(std::string_view(reinterpret_cast<const char*>(digest.data()), size));
}

}  // namespace zenvar
