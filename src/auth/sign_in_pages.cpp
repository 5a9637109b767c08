/*
 * Builds the complete HTTP answer for each outcome of the sign-in from constant text.
 * sign_in_answer() gets one row of texts from texts_for(), picks the status and sentence for the
 * page, and puts the sentence between kPageStart and kPageEnd. The body is finished before the
 * headers because Content-Length needs its size.
 */
#include "auth/sign_in_pages.h"

#include <array>

namespace zenvar {
namespace {

// Ends inside an open paragraph that kPageEnd closes. The text between them is inserted unescaped,
// so the tables must not hold characters such as "<" or "&" as plain text.
constexpr std::string_view kPageStart =
    "<!doctype html><meta charset=utf-8><title>ZenvarLauncher</title><body style=\"margin:0;display:grid;"
    "place-items:center;height:100vh;background:#0a0b10;color:#fff;font-family:Segoe UI,sans-serif\"><div "
    "style=\"text-align:center\"><h1 style=\"color:#ff2a3d\">ZenvarLauncher</h1><p>";
constexpr std::string_view kPageEnd = "</p></div>";

// One language's texts of the three pages that have one.
struct PageTexts {
  std::string_view language;
  std::string_view signed_in;
  std::string_view cancelled;
  std::string_view invalid;
};

constexpr PageTexts kBilingual{
    "",
    "Giriş tamamlandı, bu sekmeyi kapatabilirsin. / Signed in, you can close this tab.",
    "Giriş iptal edildi. / Sign-in cancelled.",
    "Geçersiz giriş isteği. / Invalid sign-in request.",
};

// The size is written out: one row too many does not compile, but one too few leaves an empty row
// at the end.
constexpr std::array<PageTexts, 10> kLanguages{{
    {"tr", "Giriş tamamlandı, bu sekmeyi kapatabilirsin.", "Giriş iptal edildi.", "Geçersiz giriş isteği."},
    {"en", "Signed in, you can close this tab.", "Sign-in cancelled.", "Invalid sign-in request."},
    {"de", "Anmeldung abgeschlossen, du kannst diesen Tab schließen.", "Anmeldung abgebrochen.",
     "Ungültige Anmeldeanfrage."},
    {"es", "Sesión iniciada, puedes cerrar esta pestaña.", "Inicio de sesión cancelado.",
     "Solicitud de inicio de sesión no válida."},
    {"pt", "Sessão iniciada, você pode fechar esta aba.", "Login cancelado.", "Pedido de login inválido."},
    {"fr", "Connexion réussie, tu peux fermer cet onglet.", "Connexion annulée.", "Demande de connexion non valide."},
    {"it", "Accesso completato, puoi chiudere questa scheda.", "Accesso annullato.",
     "Richiesta di accesso non valida."},
    {"pl", "Zalogowano, możesz zamknąć tę kartę.", "Logowanie anulowane.", "Nieprawidłowe żądanie logowania."},
    {"hi", "साइन इन हो गया, अब आप यह टैब बंद कर सकते हैं।", "साइन इन रद्द किया गया।", "अमान्य साइन-इन अनुरोध।"},
    {"ru", "Вход выполнен, эту вкладку можно закрыть.", "Вход отменён.", "Недействительный запрос на вход."},
}};

// The code must match exactly: "en" finds its row, while "en-US" and "EN" fall back to the
// bilingual one. The returned reference stays valid because both tables are constants of the
// program.
const PageTexts& texts_for(std::optional<std::string_view> language) {
  if (language) {
    for (const PageTexts& texts : kLanguages) {
      if (texts.language == *language) return texts;
    }
  }
  return kBilingual;
}

}  // namespace

std::string sign_in_answer(SignInPage page, std::optional<std::string_view> language) {
  const PageTexts& texts = texts_for(language);
  std::string_view status = "200 OK";
  // Stays empty for the not-found page, which then shows just the heading.
  std::string_view text;
  switch (page) {
    case SignInPage::SignedIn:
      text = texts.signed_in;
      break;
    case SignInPage::Cancelled:
      text = texts.cancelled;
      break;
    case SignInPage::Invalid:
      status = "400 Bad Request";
      text = texts.invalid;
      break;
    case SignInPage::NotFound:
      status = "404 Not Found";
      break;
  }
  std::string body;
  body.append(kPageStart).append(text).append(kPageEnd);
  std::string answer = "HTTP/1.1 ";
  // body.size() counts bytes, as Content-Length requires: "Giriş" has 5 letters but 6 bytes in
  // UTF-8.
  answer.append(status)
      .append("\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ")
      .append(std::to_string(body.size()))
      .append("\r\nConnection: close\r\n\r\n")
      .append(body);
  return answer;
}

}  // namespace zenvar
