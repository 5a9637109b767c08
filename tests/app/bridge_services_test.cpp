#include "app/bridge_services.h"

#include <gtest/gtest.h>

#include <future>

namespace zenvar {
namespace {

// The bridge's requests reach the core's queue as the core's own commands, and its answer (or
// refusal) comes back; once the core has gone, the bridge hears so at once.
TEST(BridgeServices, TheBridgeTalksToTheCoreThroughItsQueue) {
  auto [service, receiver] = make_core_queue(4);
  auto core = std::make_shared<CoreService>(std::move(service));
  const BridgeServices services = launcher_bridge_services(
      core, BridgeSystem{.credentials = platform::make_memory_credential_store(), .opener = {}, .data_dir = {}});

  const Uuid id = Uuid::random_v4();
  auto asked = std::async(std::launch::async, [&] { return services.core(bridge_command::SelectAccount{id}); });
  auto received = receiver.receive_for(std::chrono::hours(1));
  auto& request = std::get<CoreRequest>(received);
  ASSERT_TRUE(std::holds_alternative<command::SelectAccount>(request.command));
  EXPECT_EQ(std::get<command::SelectAccount>(request.command).id, id);
  std::move(request.reply).send(std::unexpected(std::string("Hesap bulunamadı.")));
  EXPECT_EQ(asked.get().error(), "Hesap bulunamadı.");

  struct Case {
    BridgeCommand sent;
    std::size_t expected;
  };
  const Case cases[] = {
      {bridge_command::Snapshot{}, Command(command::Snapshot{}).index()},
      {bridge_command::GetNews{}, Command(command::GetNews{}).index()},
      {bridge_command::AddLocalAccount{"Steve"}, Command(command::AddLocalAccount{}).index()},
      {bridge_command::AddMicrosoftAccount{}, Command(command::AddMicrosoftAccount{}).index()},
  };
  for (const Case& c : cases) EXPECT_EQ(core_command_of(c.sent).index(), c.expected);
  EXPECT_FALSE(std::get<command::GetNews>(core_command_of(bridge_command::GetNews{})).refresh);

  core.reset();
  EXPECT_EQ(services.core(bridge_command::Snapshot{}).error(), "Çekirdek kapalı.");
}

}  // namespace
}  // namespace zenvar
