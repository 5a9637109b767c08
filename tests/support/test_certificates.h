#pragma once

// A certificate authority and a server certificate made in memory at test time, so that the
// loopback fake servers can answer under the real service host names and the HTTP client can
// verify them exactly as it verifies the real services.

#include <openssl/types.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zenvar::testing {

// Every host the fake servers answer for: the services the launcher talks to, and two foreign
// hosts for the tests that check a client refuses to go there.
std::span<const std::string_view> served_hosts();

// A test CA (EC P-256) and a server certificate signed by it whose subjectAltName lists the
// served hosts, the extra hosts of the set, `localhost` and the address 127.0.0.1. The CA's
// certificate is kept as PEM in a temporary file (the form an HTTP client takes as its CA
// file), removed with the set.
class TestCertificates {
 public:
  // The set shared by the whole test process, made on first use (key generation costs).
  static std::shared_ptr<const TestCertificates> shared();
  // A new set whose certificate also names `extra_hosts`. Throws std::runtime_error with
  // OpenSSL's error text when a step fails.
  static std::shared_ptr<const TestCertificates> create(std::vector<std::string> extra_hosts = {});

  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // The served hosts followed by the extra hosts (`localhost` and 127.0.0.1 not included).
  const std::vector<std::string>& hosts() const { return hosts_; }
  const std::filesystem::path& ca_file() const { return ca_file_; }
  const std::string& ca_pem() const { return ca_pem_; }
  // Owned by the set; valid while it lives.
  X509* server_certificate() const { return server_certificate_; }
  EVP_PKEY* server_key() const { return server_key_; }

 private:
  TestCertificates() = default;

  std::vector<std::string> hosts_;
  std::filesystem::path ca_file_;
  std::string ca_pem_;
  X509* server_certificate_ = nullptr;
  EVP_PKEY* server_key_ = nullptr;
};

}  // namespace zenvar::testing
