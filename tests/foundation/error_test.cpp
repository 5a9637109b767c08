#include "foundation/error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "foundation/cancel.h"

namespace zenvar {
namespace {

// Equality is what a failure means, not how its text reads: the kind, the message and every
// cause in turn. Two failures that a player would read alike are still different failures when
// one was cancelled and the other not, or when the ": " in one belongs to a message.
TEST(Error, ComparesByKindMessageAndCausesNotByText) {
  struct Case {
    const char* name;
    Error a;
    Error b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"the same message", Error("Sürüm bulunamadı"), Error("Sürüm bulunamadı"), true},
      {"the same chain", Error("Kurulamadı", Error("Diskte yer kalmadı.")),
       Error("Kurulamadı", Error("Diskte yer kalmadı.")), true},
      {"the same cancel", cancelled_error(), cancelled_error(), true},
      {"another message", Error("a"), Error("b"), false},
      {"a cause against a message holding the joint", Error("Kurulamadı", Error("Diskte yer kalmadı.")),
       Error("Kurulamadı: Diskte yer kalmadı."), false},
      {"a full stop dropped at the joint", Error("Kurulum.", Error("x")), Error("Kurulum", Error("x")), false},
      {"a longer chain against a joined cause", Error("a", Error("b", Error("c"))), Error("a", Error("b: c")), false},
      {"an extra cause", Error("a", Error("b")), Error("a"), false},
      {"an extra cause further down", Error("a", Error("b", Error("c"))), Error("a", Error("b")), false},
      {"a cancel against a failure in its words", cancelled_error(), Error(std::string(kCancelledMessage)), false},
      {"a cancelled cause against a failed one in its words", Error("Kurulum", cancelled_error()),
       Error("Kurulum", Error(std::string(kCancelledMessage))), false},
      {"another kind", Error(ErrorKind::PremiumRequired, "x"), Error(ErrorKind::GrantRevoked, "x"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

// A kind belongs to the error it was given to: wrapping a cancel in a failure of its own makes a
// failure, so a caller that passes a cancel on must pass it as it is.
TEST(Error, AKindIsTheErrorsOwnAndNeverTheCauses) {
  const Error wrapped("Kurulum", cancelled_error());
  EXPECT_EQ(wrapped.kind(), ErrorKind::Failure);
  EXPECT_EQ(wrapped.cause()->kind(), ErrorKind::Cancelled);
  EXPECT_EQ(wrapped.text(), "Kurulum: İşlem iptal edildi.");
  EXPECT_EQ(Error("İşlem iptal edildi.").kind(), ErrorKind::Failure);

  const std::atomic<bool> raised{true};
  const std::atomic<bool> lowered{false};
  EXPECT_TRUE(check_cancel(lowered));
  EXPECT_EQ(check_cancel(raised).error(), Error(ErrorKind::Cancelled, "İşlem iptal edildi."));
  EXPECT_EQ(check_cancel(raised, "Mod kurulumu iptal edildi.").error(),
            Error(ErrorKind::Cancelled, "Mod kurulumu iptal edildi."));
}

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
