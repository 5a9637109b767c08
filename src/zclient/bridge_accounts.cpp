/*
 * Answers account requests by asking the core for a snapshot or a change and turning the reply
 * into JSON. Listing, adding and selecting finish within the call, while a Microsoft sign-in runs
 * on a detached thread whose progress sits in the context's sign_in record, guarded by
 * sign_in_lock. The start call fills that record, status calls read it, a cancel call raises a
 * shared flag, and the worker writes the outcome at its end.
 */
#include "zclient/bridge_accounts.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <utility>

#include "records/json/document.h"
#include "zclient/bridge_routes.h"

namespace zenvar {
namespace {

// How long the worker waits for the core to list a signed-in account: 40 looks, 50 ms apart.
constexpr int kAccountLooks = 40;
// The pauses add up to at most 40 × 50 ms = 2 s, besides the time the requests themselves take.
constexpr std::chrono::milliseconds kAccountLookPause{50};

std::string_view kind_text(AccountKind kind) { return kind == AccountKind::Microsoft ? "Microsoft" : "Local"; }

nlohmann::json account_json(const Account& account) {
  return nlohmann::json{
      {"id", account.id.to_string()}, {"kind", kind_text(account.kind)}, {"name", account.name}, {"uuid", account.uuid}};
}

bool lists_account(const StateReply& reply, const Uuid& id) {
  return std::ranges::any_of(reply.state.accounts, [&](const Account& listed) { return listed.id == id; });
}

// Signs in, adds the account and waits for the core to list it; the signed-in name or the failure.
Result<std::string> sign_in_and_add(BridgeContext& context, const std::string& microsoft_client_id,
                                    const std::atomic<bool>& cancel) {
  auto account = context.services.sign_in(microsoft_client_id, cancel);
  if (!account) return std::unexpected(account.error());
  if (auto added = bridge_core_request(context, bridge_command::AddMicrosoftAccount{*account}); !added) {
    return std::unexpected(added.error());
  }
  for (int look = 0; look < kAccountLooks; ++look) {
    // A failed snapshot counts as a look without a match, so it uses up one try and does not end
    // the wait.
    if (auto reply = bridge_core_request(context, bridge_command::Snapshot{}); reply && lists_account(*reply, account->id)) {
      return account->name;
    }
    context.services.pause(kAccountLookPause);
  }
  return fail("Microsoft hesabı giriş yaptı ama launcher'ın hesap listesine eklenemedi.");
}

}  // namespace

nlohmann::json bridge_accounts_json(const StateReply& reply) {
  nlohmann::json accounts = nlohmann::json::array();
  for (const Account& account : reply.state.accounts) accounts.push_back(account_json(account));
  // Stays JSON null when no account is selected, so the answer has the key either way.
  nlohmann::json selected = nullptr;
  if (reply.state.selected_account) selected = reply.state.selected_account->to_string();
  return nlohmann::json{{"accounts", std::move(accounts)}, {"selected", std::move(selected)}};
}

Result<nlohmann::json> bridge_accounts(BridgeContext& context, const nlohmann::json&) {
  auto reply = bridge_core_request(context, bridge_command::Snapshot{});
  if (!reply) return std::unexpected(reply.error());
  return bridge_accounts_json(*reply);
}

Result<nlohmann::json> bridge_add_local_account(BridgeContext& context, const nlohmann::json& body) {
  auto name = bridge_json_field(body, "name");
  if (!name) return std::unexpected(name.error());
  auto reply = bridge_core_request(context, bridge_command::AddLocalAccount{std::move(*name)});
  if (!reply) return std::unexpected(reply.error());
  return bridge_accounts_json(*reply);
}

// The order matters: the account is found in a snapshot, its session is refreshed, and only then
// does the core select it. A failed refresh therefore leaves the core's selection as it was.
Result<nlohmann::json> bridge_select_account(BridgeContext& context, const nlohmann::json& body) {
  auto id_text = bridge_json_field(body, "id");
  if (!id_text) return std::unexpected(id_text.error());
  // Malformed text ends here with its own message, apart from a well-formed id that no account
  // has.
  auto id = json::read_value<Uuid>(nlohmann::json(*id_text));
  if (!id) return fail("Hesap kimliği geçersiz.", id.error());
  auto before = bridge_core_request(context, bridge_command::Snapshot{});
  if (!before) return std::unexpected(before.error());
  const auto& accounts = before->state.accounts;
  // The iterator points into `before`, which must stay alive and unchanged until the session JSON
  // below has read the account's kind.
  const auto account = std::ranges::find(accounts, *id, &Account::id);
  if (account == accounts.end()) return fail("Hesap bulunamadı.");
  auto session = context.services.refresh_session(*account, before->state.settings.microsoft_client_id);
  if (!session) return std::unexpected(session.error());
  auto after = bridge_core_request(context, bridge_command::SelectAccount{*id});
  if (!after) return std::unexpected(after.error());
  nlohmann::json session_json{{"access_token", session->access_token},
                              {"kind", kind_text(account->kind)},
                              {"name", session->name},
                              {"uuid", session->uuid},
                              {"xuid", session->xuid}};
  return nlohmann::json{{"session", std::move(session_json)}, {"state", bridge_accounts_json(*after)}};
}

// Returns as soon as the worker is started; the outcome is learnt through bridge_microsoft_status.
Result<nlohmann::json> bridge_microsoft_start(BridgeContext& context, const nlohmann::json&) {
  auto reply = bridge_core_request(context, bridge_command::Snapshot{});
  if (!reply) return std::unexpected(reply.error());
  std::string client_id = reply->state.settings.microsoft_client_id;
  // Owned jointly by the record, where a cancel request finds it, and by the worker, which hands
  // it to the sign-in.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  {
    // Check and claim share one lock, so of two simultaneous starts only one finds `running`
    // false.
    const std::scoped_lock guard(context.sign_in_lock);
    if (context.sign_in.running) return fail("Microsoft girişi zaten sürüyor.");
    // Replacing the whole record also clears the name or error left by the previous attempt.
    context.sign_in = BridgeSignIn{.running = true, .cancel = cancel, .done = std::nullopt, .error = std::nullopt};
  }
  try {
    // Nothing joins the detached thread, so it holds its own share of the context to keep it
    // alive.
    std::thread(bridge_login_worker, context.shared_from_this(), std::move(client_id), std::move(cancel)).detach();
  } catch (const std::system_error&) {
    // Thrown when no thread could be created. No worker will clear `running` then, and without
    // this step every later start would be refused.
    const std::scoped_lock guard(context.sign_in_lock);
    context.sign_in.running = false;
    context.sign_in.cancel.reset();
    return fail("Microsoft girişi başlatılamadı.");
  }
  return bridge_ok_answer();
}

// After a worker has ended, exactly one of "done" and "error" is set. Both are null while a
// sign-in runs or after its thread could not start.
Result<nlohmann::json> bridge_microsoft_status(BridgeContext& context, const nlohmann::json&) {
  const std::scoped_lock guard(context.sign_in_lock);
  const BridgeSignIn& sign_in = context.sign_in;
  return nlohmann::json{{"active", sign_in.running},
                        {"code", nullptr},
                        {"done", sign_in.done ? nlohmann::json(*sign_in.done) : nlohmann::json(nullptr)},
                        {"error", sign_in.error ? nlohmann::json(*sign_in.error) : nlohmann::json(nullptr)},
                        {"url", kDeviceLoginAddress}};
}

Result<nlohmann::json> bridge_microsoft_cancel(BridgeContext& context, const nlohmann::json&) {
  const std::scoped_lock guard(context.sign_in_lock);
  // The pointer is reset when a sign-in ends, so a late cancel changes nothing and still gets the
  // ok answer.
  if (context.sign_in.cancel) context.sign_in.cancel->store(true);
  return bridge_ok_answer();
}

void bridge_login_worker(std::shared_ptr<BridgeContext> context, std::string microsoft_client_id,
                         std::shared_ptr<std::atomic<bool>> cancel) {
  // Runs without the lock, so status and cancel requests get through while the sign-in is under
  // way.
  Result<std::string> outcome = sign_in_and_add(*context, microsoft_client_id, *cancel);
  // The end and its outcome are written under one lock, so a status request never sees a finished
  // worker without its result.
  const std::scoped_lock guard(context->sign_in_lock);
  context->sign_in.running = false;
  context->sign_in.cancel.reset();
  if (outcome) {
    context->sign_in.done = std::move(*outcome);
  } else {
    context->sign_in.error = outcome.error().text();
  }
}

}  // namespace zenvar
