#pragma once

// A bridge context on the fake core and a fresh data folder, with its routes called directly, as
// the connection thread would after reading and checking a request.

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "fake_bridge_core.h"
#include "support/temp_dir.h"
#include "zclient/bridge_routes.h"

namespace zenvar::testing {

class BridgeRouteFixture : public ::testing::Test {
 protected:
  BridgeRouteFixture() : context(std::make_shared<BridgeContext>()) {
    context->services = fake_bridge_services(core);
    context->data_dir = data.path();
  }
  Result<nlohmann::json> call(std::string_view method, std::string_view path, const nlohmann::json& body = nullptr) {
    return find_bridge_route(method, path)(*context, body);
  }

  TempDir data;
  FakeBridgeCore core;
  std::shared_ptr<BridgeContext> context;
};

}  // namespace zenvar::testing
