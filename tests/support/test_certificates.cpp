/*
 * Makes a self-signed CA and a server certificate signed by it, using OpenSSL.
 * TestCertificates::create runs the steps in order: the CA comes first because the server
 * certificate takes its issuer name, key identifier and signature from it. make_certificate builds
 * both, check turns a failed OpenSSL step into an exception, and smart pointers free what was made
 * up to then. The CA's private key is dropped when create returns, so nothing more can be signed
 * under that set.
 */
#include "support/test_certificates.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace zenvar::testing {
namespace {

// The size must follow the list: too small does not compile, too large leaves empty names at the
// end that would go into the certificate. There are no wildcards, so each host has to be listed in
// full.
constexpr std::array<std::string_view, 40> kServedHosts{
    "piston-meta.mojang.com",
    "piston-data.mojang.com",
    "libraries.minecraft.net",
    "resources.download.minecraft.net",
    "launchercontent.mojang.com",
    "api.mojang.com",
    "sessionserver.mojang.com",
    "textures.minecraft.net",
    "login.microsoftonline.com",
    "user.auth.xboxlive.com",
    "xsts.auth.xboxlive.com",
    "api.minecraftservices.com",
    "api.adoptium.net",
    "github.com",
    "objects.githubusercontent.com",
    "meta.fabricmc.net",
    "maven.fabricmc.net",
    "meta.quiltmc.org",
    "maven.quiltmc.org",
    "maven.minecraftforge.net",
    "files.minecraftforge.net",
    "maven.neoforged.net",
    "api.modrinth.com",
    "cdn.modrinth.com",
    "api.curseforge.com",
    "edge.forgecdn.net",
    "mediafilez.forgecdn.net",
    "media.forgecdn.net",
    "raw.githubusercontent.com",
    "user-images.githubusercontent.com",
    "i.imgur.com",
    "i.scdn.co",
    "mosaic.scdn.co",
    "image-cdn-ak.spotifycdn.com",
    "accounts.spotify.com",
    "api.spotify.com",
    "bmclapi2.bangbang93.com",
    // Where the OptiFine mirror's redirects lead (a made-up host; the file's digest is in the path).
    "optifine-files.example.net",
    // Foreign hosts: a client must refuse to follow a redirect there or to fetch from them.
    "evil.example.org",
    "cdn.modrinth.com.evil.example.org",
};

// The free function is a template argument, so the deleter carries no state and one template
// serves every OpenSSL type below.
template <auto free_function>
struct Free {
  template <typename T>
  void operator()(T* object) const {
    free_function(object);
  }
};
using X509Ptr = std::unique_ptr<X509, Free<X509_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Free<EVP_PKEY_free>>;
using BioPtr = std::unique_ptr<BIO, Free<BIO_free_all>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Free<X509_EXTENSION_free>>;

// Throws with the step that failed and OpenSSL's queued errors (the queue is emptied).
[[noreturn]] void fail(std::string_view step) {
  std::string message = "test certificates: " + std::string(step);
  // Each call takes the oldest error off the queue and gives 0 once it is empty, which ends the
  // loop.
  while (const unsigned long code = ERR_get_error()) {
    std::array<char, 256> text{};
    ERR_error_string_n(code, text.data(), text.size());
    message += ": ";
    message += text.data();
  }
  throw std::runtime_error(message);
}

void check(bool ok, std::string_view step) {
  if (!ok) fail(step);
}

KeyPtr make_key() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  check(key != nullptr, "generating an EC P-256 key");
  return key;
}

// The value uses the syntax of OpenSSL's configuration files; a leading "critical," marks the
// extension as critical.
struct Extension {
  int nid;
  std::string value;
};

// A certificate for `key` named `common_name`, signed by the issuer (itself when there is no
// issuer certificate), valid from an hour ago for a week.
X509Ptr make_certificate(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                         const std::vector<Extension>& extensions) {
  X509Ptr certificate(X509_new());
  check(certificate != nullptr, "allocating a certificate");
  X509* cert = certificate.get();
  check(X509_set_version(cert, X509_VERSION_3) == 1, "setting the version");

  std::uint64_t serial = 0;
  check(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1, "drawing a serial number");
  // The shift clears the top bit and the OR sets the lowest: a draw of 0 becomes 1, and one of all
  // ones becomes 2^63 - 1. Random serials tell apart certificates from different sets, whose CAs
  // all bear the same name.
  serial = (serial >> 1) | 1;  // positive and never zero
  check(ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert), serial) == 1, "setting the serial number");

  // The hour in the past tolerates clocks that differ a little.
  check(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "setting the start of validity");
  check(X509_gmtime_adj(X509_getm_notAfter(cert), 7L * 24 * 3600) != nullptr, "setting the end of validity");
  check(X509_set_pubkey(cert, key) == 1, "setting the public key");

  // This points into the certificate itself, so the entries added below land there directly and
  // the name must not be freed. A length of -1 means the text is zero-terminated.
  X509_NAME* name = X509_get_subject_name(cert);
  const auto* organisation = reinterpret_cast<const unsigned char*>("ZenvarLauncher tests");
  check(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, organisation, -1, -1, 0) == 1, "naming the subject");
  check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                                   -1, -1, 0) == 1,
        "naming the subject");
  // A self-signed certificate copies its own subject as issuer, so the subject must be complete by
  // now.
  check(X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name) == 1,
        "naming the issuer");

  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The extension makers read from these certificates: "hash" is computed from the subject's
  // public key and "keyid" is taken from the issuer's key identifier. The public key must
  // therefore be set before this loop.
  X509V3_set_ctx(&context, issuer != nullptr ? issuer : cert, cert, nullptr, nullptr, 0);
  for (const Extension& extension : extensions) {
    ExtensionPtr made(X509V3_EXT_conf_nid(nullptr, &context, extension.nid, extension.value.c_str()));
    check(made != nullptr, "making the extension " + extension.value);
    // X509_add_ext stores a copy, so `made` still frees its own; -1 appends at the end.
    check(X509_add_ext(cert, made.get(), -1) == 1, "adding the extension " + extension.value);
  }

  // The signature covers everything set above, so it comes last. Success gives the signature's
  // length, hence the test for > 0 rather than == 1.
  check(X509_sign(cert, issuer_key, EVP_sha256()) > 0, "signing the certificate");
  return certificate;
}

std::string to_pem(X509* certificate) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  check(bio != nullptr && PEM_write_bio_X509(bio.get(), certificate) == 1, "writing the CA as PEM");
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &data);
  // `data` points into the BIO's memory and is not zero-terminated; the copy is made before the
  // BIO is freed.
  return std::string(data, static_cast<std::size_t>(length));
}

// Writes the text to a new file of its own under the temporary folder.
std::filesystem::path write_temporary_file(const std::string& text) {
  std::string name = (std::filesystem::temp_directory_path() / "zenvar-test-ca-XXXXXX.pem").string();
  // 4 is the length of the ".pem" suffix, which mkstemps leaves alone while it replaces the X
  // before it.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) throw std::runtime_error("test certificates: cannot create " + name);
  std::size_t written = 0;
  // write may take fewer bytes than asked, so the loop goes on from where it stopped. On failure
  // the file is removed here, as no set owns it yet.
  while (written < text.size()) {
    const ssize_t step = ::write(fd, text.data() + written, text.size() - written);
    if (step <= 0) {
      ::close(fd);
      ::unlink(name.c_str());
      throw std::runtime_error("test certificates: cannot write " + name);
    }
    written += static_cast<std::size_t>(step);
  }
  ::close(fd);
  return name;
}

}  // namespace

std::span<const std::string_view> served_hosts() { return kServedHosts; }

std::shared_ptr<const TestCertificates> TestCertificates::shared() {
  // A local static is initialised once even when several threads arrive together; if create
  // throws, the next call tries again.
  static const std::shared_ptr<const TestCertificates> certificates = create();
  return certificates;
}

std::shared_ptr<const TestCertificates> TestCertificates::create(std::vector<std::string> extra_hosts) {
  // The constructor is private, so make_shared cannot reach it. When a later step throws, the
  // half-made set is destroyed, and its destructor accepts null pointers and an empty path.
  std::shared_ptr<TestCertificates> set(new TestCertificates());
  set->hosts_.assign(kServedHosts.begin(), kServedHosts.end());
  set->hosts_.insert(set->hosts_.end(), std::make_move_iterator(extra_hosts.begin()),
                     std::make_move_iterator(extra_hosts.end()));

  const KeyPtr ca_key = make_key();
  // No issuer is given and the signing key is the CA's own, which makes it self-signed.
  const X509Ptr ca = make_certificate("ZenvarLauncher Test CA", ca_key.get(), nullptr, ca_key.get(),
                                      {{NID_basic_constraints, "critical,CA:TRUE"},
                                       {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                       {NID_subject_key_identifier, "hash"}});

  std::string names;
  for (const std::string& host : set->hosts_) names += "DNS:" + host + ",";
  names += "DNS:localhost,IP:127.0.0.1";

  KeyPtr server_key = make_key();
  X509Ptr server = make_certificate("ZenvarLauncher test server", server_key.get(), ca.get(), ca_key.get(),
                                    {{NID_basic_constraints, "critical,CA:FALSE"},
                                     {NID_key_usage, "critical,digitalSignature"},
                                     {NID_ext_key_usage, "serverAuth"},
                                     {NID_subject_alt_name, names},
                                     {NID_subject_key_identifier, "hash"},
                                     {NID_authority_key_identifier, "keyid:always"}});

  set->ca_pem_ = to_pem(ca.get());
  set->ca_file_ = write_temporary_file(set->ca_pem_);
  // Ownership passes to the set only now, after the steps that can throw; until then the smart
  // pointers free both.
  set->server_certificate_ = server.release();
  set->server_key_ = server_key.release();
  return set;
}

TestCertificates::~TestCertificates() {
  X509_free(server_certificate_);
  EVP_PKEY_free(server_key_);
  if (!ca_file_.empty()) {
    std::error_code ignored;
    std::filesystem::remove(ca_file_, ignored);
  }
}

}  // namespace zenvar::testing
