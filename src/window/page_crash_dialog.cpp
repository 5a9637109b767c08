/*
 * Builds the native crash dialog from a constant table of texts with one row per language. The
 * language code picks a row by exact comparison, and the first row answers when none matches. The
 * log file's path is then appended to that row's message.
 */
#include "window/page_crash_dialog.h"

#include <array>
#include <string>

namespace zenvar {
namespace {

// The views point at string literals, so a row stays valid for the program's whole run and can be
// handed out by reference.
struct DialogTexts {
  std::string_view language;
  std::string_view title;
  std::string_view message;  // followed by the log file's path
  std::string_view retry;
  std::string_view close;
};

// The first row is the fallback of texts_for, so moving it changes the default language. The
// messages spell out three crashes and one minute in words and do not follow
// PageCrashGuard::kCrashLimit and kPeriod: changing those limits means rewording every row. A new
// row also needs a higher array count.
constexpr std::array<DialogTexts, 10> kLanguages{{
    {"tr", "Arayüz beklenmedik biçimde kapandı",
     "Arayüz bir dakika içinde üç kez çöktü; döngüye girmemesi için yeniden yüklenmedi. Ayrıntılar şu günlük "
     "dosyasında:",
     "Yeniden yükle", "Kapat"},
    {"en", "The interface closed unexpectedly",
     "The interface crashed three times within a minute, so it was not loaded again. The details are in this log "
     "file:",
     "Reload", "Close"},
    {"de", "Die Oberfläche wurde unerwartet beendet",
     "Die Oberfläche ist innerhalb einer Minute dreimal abgestürzt und wurde deshalb nicht erneut geladen. Details "
     "stehen in dieser Protokolldatei:",
     "Neu laden", "Schließen"},
    {"es", "La interfaz se cerró de forma inesperada",
     "La interfaz falló tres veces en un minuto, así que no se volvió a cargar. Los detalles están en este archivo "
     "de registro:",
     "Recargar", "Cerrar"},
    {"pt", "A interface fechou inesperadamente",
     "A interface travou três vezes em um minuto, por isso não foi carregada de novo. Os detalhes estão neste "
     "arquivo de log:",
     "Recarregar", "Fechar"},
    {"fr", "L’interface s’est fermée de façon inattendue",
     "L’interface a planté trois fois en une minute, elle n’a donc pas été rechargée. Les détails se trouvent dans "
     "ce fichier journal :",
     "Recharger", "Fermer"},
    {"it", "L’interfaccia si è chiusa in modo imprevisto",
     "L’interfaccia si è arrestata tre volte in un minuto, quindi non è stata ricaricata. I dettagli sono in questo "
     "file di log:",
     "Ricarica", "Chiudi"},
    {"pl", "Interfejs nieoczekiwanie się zamknął",
     "Interfejs uległ awarii trzy razy w ciągu minuty, więc nie został ponownie wczytany. Szczegóły są w tym pliku "
     "dziennika:",
     "Wczytaj ponownie", "Zamknij"},
    {"hi", "इंटरफ़ेस अचानक बंद हो गया",
     "इंटरफ़ेस एक मिनट में तीन बार क्रैश हुआ, इसलिए उसे दोबारा लोड नहीं किया गया। विवरण इस लॉग फ़ाइल में है:",
     "फिर से लोड करें", "बंद करें"},
    {"ru", "Интерфейс неожиданно закрылся",
     "Интерфейс аварийно завершился три раза за минуту, поэтому он не был загружен снова. Подробности в этом файле "
     "журнала:",
     "Перезагрузить", "Закрыть"},
}};

// Compares the whole code, case included: "de" finds the German row, while "de-DE" or "DE" ends at
// the first row, just as an absent language does.
const DialogTexts& texts_for(std::optional<std::string_view> language) {
  if (language) {
    for (const DialogTexts& texts : kLanguages) {
      if (texts.language == *language) return texts;
    }
  }
  return kLanguages.front();
}

}  // namespace

platform::ErrorDialog page_crash_dialog(std::optional<std::string_view> language, const std::filesystem::path& log_file) {
  const DialogTexts& texts = texts_for(language);
  return platform::ErrorDialog{.title = std::string(texts.title),
                               .message = std::string(texts.message) + " " + log_file.string(),
                               .retry_label = std::string(texts.retry),
                               .close_label = std::string(texts.close)};
}

}  // namespace zenvar
