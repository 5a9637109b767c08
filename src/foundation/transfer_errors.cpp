#include "foundation/transfer_errors.h"

#include <curl/curl.h>

#include <cerrno>

#include <fmt/format.h>

namespace zenvar {
namespace {

constexpr int kAnySystemError = -1;

// One kind of failure: libcurl's code, the system error that narrows it (or any), and our text,
// whose "{}" takes the address. The first row that matches wins.
struct TransferFailure {
  CURLcode code;
  int os_error;
  std::string_view text;
};

constexpr TransferFailure kFailures[] = {
    {CURLE_COULDNT_RESOLVE_HOST, kAnySystemError, "Sunucu adı çözümlenemedi ({})"},
    {CURLE_COULDNT_CONNECT, ECONNREFUSED, "Sunucu bağlantıyı reddetti ({})"},
    // No route to any network: the machine has no network connection (or none that leads out).
    {CURLE_COULDNT_CONNECT, ENETUNREACH, "Ağ bağlantısı yok; sunucuya ulaşılamadı ({})"},
    {CURLE_COULDNT_CONNECT, kAnySystemError, "Sunucuya bağlanılamadı ({})"},
    {CURLE_OPERATION_TIMEDOUT, kAnySystemError, "Sunucu zamanında yanıt vermedi ({})"},
    {CURLE_PEER_FAILED_VERIFICATION, kAnySystemError, "Sunucunun sertifikası reddedildi ({})"},
    {CURLE_SSL_ISSUER_ERROR, kAnySystemError, "Sunucunun sertifikası reddedildi ({})"},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, kAnySystemError, "Sunucunun sertifikası reddedildi ({})"},
    {CURLE_SSL_CONNECT_ERROR, kAnySystemError, "Güvenli bağlantı kurulamadı ({})"},
    // A reset connection: libcurl's TLS layer reports it without the system's error number.
    {CURLE_RECV_ERROR, kAnySystemError, "Bağlantı kesildi ({})"},
    {CURLE_SEND_ERROR, kAnySystemError, "Bağlantı kesildi ({})"},
    {CURLE_GOT_NOTHING, kAnySystemError, "Sunucu yanıt vermeden bağlantıyı kapattı ({})"},
    {CURLE_PARTIAL_FILE, kAnySystemError, "Sunucu dosyanın tamamını göndermeden bağlantıyı kapattı ({})"},
};

constexpr std::string_view kOtherFailure = "Ağ isteği başarısız oldu ({})";

}  // namespace

Error transfer_error(int curl_code, int os_error, std::string_view address, std::string detail) {
  std::string_view text = kOtherFailure;
  for (const TransferFailure& failure : kFailures) {
    if (failure.code == curl_code && (failure.os_error == kAnySystemError || failure.os_error == os_error)) {
      text = failure.text;
      break;
    }
  }
  return Error(fmt::format(fmt::runtime(text), address), Error(std::move(detail)));
}

Error stalled_transfer_error(std::string_view address) {
  return Error(fmt::format("Bağlantı durdu; sunucudan yeterli veri gelmiyor ({})", address));
}

}  // namespace zenvar
