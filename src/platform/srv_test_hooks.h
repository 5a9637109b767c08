#pragma once

// Test executables only (the test-hooks launcher, the tests, the fakes): SRV queries go to the
// given IPv4 name server and port, never to the system's (without one they are not sent), and a
// status ping contacts only loopback addresses. Linking this module replaces the launcher's route
// to the system's name servers (linux/srv_route.h).

#include <cstdint>
#include <optional>
#include <string>

namespace zenvar::platform {

struct SrvTestNameserver {
  std::string address;
  std::uint16_t port = 53;
};

void set_srv_test_nameserver(std::optional<SrvTestNameserver> nameserver);
// Reads ZENVARLAUNCHER_TEST_SRV_NAMESERVER ("<IPv4 address>:<port>"); unset or unreadable, no
// name server is set.
void load_srv_test_nameserver_from_environment();

}  // namespace zenvar::platform
