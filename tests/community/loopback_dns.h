#pragma once

// A DNS server of its own on loopback (dnsmasq) that answers the given SRV records, with the
// launcher's SRV queries pointed at it for the helper's lifetime.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zenvar::testing {

struct SrvEntry {
  std::string name;    // the queried name, "_minecraft._tcp.<address>"
  std::string target;
  int port = 0;
  int priority = 0;
};

class LoopbackDns {
 public:
  // None when dnsmasq is missing or does not start, on any of a few free ports.
  static std::unique_ptr<LoopbackDns> start(const std::vector<SrvEntry>& records);
  ~LoopbackDns();
  // The UDP port of 127.0.0.1 it answers on.
  std::uint16_t port() const;
  LoopbackDns(const LoopbackDns&) = delete;
  LoopbackDns& operator=(const LoopbackDns&) = delete;

 private:
  struct State;
  explicit LoopbackDns(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zenvar::testing
