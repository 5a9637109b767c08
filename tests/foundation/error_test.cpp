#include "foundation/error.h"

#include <gtest/gtest.h>

#include <string>

namespace zenvar {
namespace {

// A message joined to its cause drops its own full stop before the colon, at every level; the
// last text keeps its own, and an ending that closes no sentence stays.
TEST(Error, JoinsEachMessageToItsCauseWithoutItsFullStop) {
  const std::pair<Error, std::string> cases[] = {
      {Error("Kurulum geri alındı.", Error("Erişim izni yok.")), "Kurulum geri alındı: Erişim izni yok."},
      {Error("A.", Error("B.", Error("C."))), "A: B: C."},
      {Error("Kaydedilemedi", Error("Permission denied")), "Kaydedilemedi: Permission denied"},
      {Error("Yalnız cümle."), "Yalnız cümle."},
      {Error("Minecraft başlatılıyor…", Error("x")), "Minecraft başlatılıyor…: x"},
      {Error("Olmadı!", Error("x")), "Olmadı!: x"},
      // A value at the end of a message is no sentence's end: "..", an ellipsis of dots.
      {Error("Maven koordinatı geçersiz: a:b:..", Error("x")), "Maven koordinatı geçersiz: a:b:..: x"},
      {Error("Bekleniyor...", Error("x")), "Bekleniyor...: x"},
  };
  for (const auto& [error, text] : cases) EXPECT_EQ(error.text(), text);
}

// The translations' sentences end in their own scripts' full stops too.
TEST(Error, TakesTheFullStopOfEveryScriptOff) {
  EXPECT_EQ(without_full_stop("Не удалось открыть браузер."), "Не удалось открыть браузер");
  EXPECT_EQ(without_full_stop("ब्राउज़र खोला नहीं जा सका।"), "ब्राउज़र खोला नहीं जा सका");
  EXPECT_EQ(without_full_stop("ブラウザーを開けません。"), "ブラウザーを開けません");
  EXPECT_EQ(without_full_stop("."), "");
  EXPECT_EQ(without_full_stop(""), "");
  EXPECT_EQ(joined_with_cause("ब्राउज़र खोला नहीं जा सका।", "x"), "ब्राउज़र खोला नहीं जा सका: x");
}

}  // namespace
}  // namespace zenvar
