/*
 * Posts a form to the Microsoft token endpoint and sorts the JSON answer into a value for the
 * caller or an error for the user.
 */
#include "auth/token_request.h"

#include <fmt/format.h>

#include "auth/account_hosts.h"
#include "auth/account_requests.h"
#include "foundation/url.h"

namespace zenvar {

Result<nlohmann::json> request_microsoft_token(const FormFields& fields) {
  auto client = account_http_client();
  if (!client) return std::unexpected(client.error());
  auto url = Url::parse(account_hosts::kTokenAddress);
  if (!url) return std::unexpected(url.error());
  auto answer = client->receive(HttpRequest{.url = *url,
                                            .method = "POST",
                                            .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                                            .body = form_encode_pairs(fields)},
                                kMaxAccountAnswerBytes);
  if (!answer) return std::unexpected(answer.error());
  auto value = read_answer_json(answer->bytes);
  // Parsed before the status is looked at, because a refusal names its reason in the body.
  if (!value) return fail(std::string(kUnreadableSignInAnswer), value.error());
  const int status = answer->response.status;
  if (status >= 200 && status <= 299) return value;

  std::string error = "bilinmeyen hata";
  if (value->is_object()) {
    // The type is checked first because get<std::string>() throws on a value that is not text.
    if (const auto found = value->find("error"); found != value->end() && found->is_string()) {
      error = found->get<std::string>();
    }
  }
  // The answers of a device-code sign-in still in progress; the caller finds no token in them.
  if (error == "authorization_pending" || error == "slow_down") return value;
  // A 400 with {"error":"invalid_grant"} ends here, with "invalid_grant" in the brackets.
  return fail(fmt::format("Microsoft girişi başarısız ({}). Uygulama kimliğini ve hesap izinlerini kontrol edin.", error));
}

}  // namespace zenvar
