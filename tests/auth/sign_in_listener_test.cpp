/*
 * Drives the loopback listener that receives the browser's redirect at the end of a sign-in, and
 * checks the pages it answers with. The fixture opens a listener and lets it wait on a second
 * thread, while the test thread plays the browser and then collects the code or error from a
 * future. Only a redirect with the right state, a cancel or the deadline may end the wait; other
 * requests get an error page or a closed connection. The last test builds the pages directly,
 * without a listener.
 */
#include "auth/sign_in_listener.h"

#include <gtest/gtest.h>

#include <future>

#include "auth/sign_in_pages.h"
#include "support/loopback_browser.h"

namespace zenvar {
namespace {

using testing::answer_body;
using testing::answer_status;
using testing::browse;
using testing::http_exchange;

// The state each wait expects; a redirect counts only if it carries exactly this value, and only
// once.
constexpr std::string_view kState = "0f8fad5bd9cb469fa16570867728950e";

// A listener waiting on its own thread, as the sign-in waits.
class ListenerTest : public ::testing::Test {
 protected:
  // Can be called again within a test, but only after the earlier wait was collected with get():
  // emplace() destroys the listener which that thread would still be using.
  void start(std::optional<std::string_view> language = std::nullopt,
             std::chrono::milliseconds limit = std::chrono::minutes(1)) {
    auto opened = SignInListener::open();
    ASSERT_TRUE(opened) << opened.error().text();
    listener_.emplace(std::move(*opened));
    // The async policy is needed: a deferred wait would not begin until get(), and the requests
    // made before it would find nobody answering. The limit counts from the moment the thread
    // builds its deadline.
    waiting_ = std::async(std::launch::async, [this, language, limit] {
      return listener_->wait_for_code(SignInWait{.state = kState,
                                                 .language = language,
                                                 .cancel = &cancel_,
                                                 .deadline = std::chrono::steady_clock::now() + limit});
    });
  }
  std::string get(std::string_view target) { return browse(listener_->redirect_uri() + std::string(target)); }
  // Turns "code=c" into "/?code=c&state=0f8f...", the form of a genuine redirect.
  std::string with_state(std::string_view query) { return "/?" + std::string(query) + "&state=" + std::string(kState); }

  std::atomic<bool> cancel_{false};
  std::optional<SignInListener> listener_;
  // Declared last so that it is destroyed first: the destructor of a future from std::async blocks
  // until the thread is done, and the thread uses the listener and the cancel flag. A test that
  // stops early can therefore hang until the limit has passed.
  std::future<Result<std::string>> waiting_;
};

TEST_F(ListenerTest, RedirectAddressNamesLocalhostWhileOnlyTheLoopbackAddressListens) {
  start();
  EXPECT_EQ(listener_->redirect_uri(), "http://localhost:" + std::to_string(listener_->port()));
  EXPECT_EQ(answer_status(get(with_state("code=the-code"))), "HTTP/1.1 200 OK");
  const auto code = waiting_.get();
  ASSERT_TRUE(code) << code.error().text();
  EXPECT_EQ(*code, "the-code");
}

// Everything that is not this sign-in's answer is answered (or dropped) and the wait goes on;
// the real answer that follows still ends it.
TEST_F(ListenerTest, StrayAndForgedRequestsLeaveTheWaitGoing) {
  start();
  const std::uint16_t port = listener_->port();
  struct Case {
    const char* what;
    std::string request;
    // True for the two requests that have no blank line to mark their end.
    bool end_sending;
    std::string status;  // empty: closed without an answer
  };
  const std::string mib_line = "GET /?code=" + std::string(1024 * 1024, 'a') + " HTTP/1.1\r\n\r\n";
  // A request that is no redirect gets 404, which includes an empty code even with the right
  // state. A redirect with a wrong, missing or repeated parameter gets 400, and input that is not
  // acceptable HTTP gets no answer. The TLS greeting states its length of 11 because it contains
  // zero bytes, at the first of which a plain literal would end.
  const Case cases[] = {
      {"an icon", "GET /favicon.ico HTTP/1.1\r\nHost: localhost\r\n\r\n", false, "HTTP/1.1 404 Not Found"},
      {"the root without code or error", "GET / HTTP/1.1\r\n\r\n", false, "HTTP/1.1 404 Not Found"},
      {"a code on another path", "GET /other?code=c&state=" + std::string(kState) + " HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 404 Not Found"},
      {"a POST of the redirect path", "POST /?code=c&state=" + std::string(kState) + " HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 404 Not Found"},
      {"a wrong state", "GET /?code=c&state=ffff HTTP/1.1\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {"no state", "GET /?code=c HTTP/1.1\r\n\r\n", false, "HTTP/1.1 400 Bad Request"},
      {"an error with a wrong state", "GET /?error=access_denied&state=x HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 400 Bad Request"},
      {"a repeated code", "GET /?code=a&code=b&state=" + std::string(kState) + " HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 400 Bad Request"},
      {"a repeated state", "GET /?code=a&state=" + std::string(kState) + "&state=x HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 400 Bad Request"},
      {"an empty code", "GET /?code=&state=" + std::string(kState) + " HTTP/1.1\r\n\r\n", false,
       "HTTP/1.1 404 Not Found"},
      {"nothing at all", "", true, ""},
      {"a line that is no HTTP", "HELLO\r\n\r\n", false, ""},
      {"a TLS greeting", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), true, ""},
      {"bytes outside ASCII", "GET /?code=\xc3\xa7 HTTP/1.1\r\n\r\n", false, ""},
      {"a request line of 1 MiB", mib_line, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = http_exchange(port, c.request, c.end_sending);
    EXPECT_EQ(answer_status(answer), c.status);
  }
  // A zero timeout only asks for the state of the future: "timeout" means that none of the
  // requests above ended the wait.
  EXPECT_EQ(waiting_.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  EXPECT_EQ(answer_status(get(with_state("code=real"))), "HTTP/1.1 200 OK");
  EXPECT_EQ(waiting_.get().value(), "real");
}

TEST_F(ListenerTest, AConnectionThatSendsNothingDoesNotHoldUpTheAnswer) {
  start();
  // A browser's spare connection, opened first and left silent.
  testing::IdleConnection idle(listener_->port());
  // A listener that served its connections strictly in turn would still be reading from the silent
  // one and never reach this request.
  EXPECT_EQ(answer_status(get(with_state("code=c"))), "HTTP/1.1 200 OK");
  EXPECT_EQ(waiting_.get().value(), "c");
  EXPECT_TRUE(idle.closed_unanswered());  // closed once the wait ended
}

TEST_F(ListenerTest, TheIdentityPlatformsErrorEndsTheWaitAndWinsOverACode) {
  for (const char* query : {"error=access_denied&error_description=The+user+said+no", "code=c&error=access_denied"}) {
    SCOPED_TRACE(query);
    start();
    const std::string answer = get(with_state(query));
    EXPECT_EQ(answer_status(answer), "HTTP/1.1 200 OK");
    // No language was given to start(), so the page shows the Turkish and the English text, joined
    // by " / ".
    EXPECT_NE(answer_body(answer).find("Giriş iptal edildi. / Sign-in cancelled."), std::string::npos);
    const auto code = waiting_.get();
    ASSERT_FALSE(code);
    EXPECT_EQ(code.error().text(), "Microsoft girişi tamamlanmadı (access_denied).");
  }
}

TEST_F(ListenerTest, CancelAndDeadlineEndTheWait) {
  start();
  // The flag stays set, so it makes no difference whether the thread is already waiting or has yet
  // to begin.
  cancel_ = true;
  EXPECT_EQ(waiting_.get().error().text(), "Giriş iptal edildi.");
  // The next wait looks at the same flag and would end as cancelled instead of reaching its
  // deadline.
  cancel_ = false;
  start(std::nullopt, std::chrono::milliseconds(0));
  EXPECT_EQ(waiting_.get().error().text(), "Giriş süresi doldu. Yeniden deneyin.");
}

TEST_F(ListenerTest, PagesSpeakTheInterfacesLanguage) {
  start("de");
  // The two refused requests come first, because the genuine redirect ends the wait and nobody
  // would answer after it.
  const std::string not_found = get("/favicon.ico");
  EXPECT_EQ(answer_status(get("/?code=c&state=wrong")), "HTTP/1.1 400 Bad Request");
  const std::string signed_in = get(with_state("code=c"));
  ASSERT_TRUE(waiting_.get());
  EXPECT_NE(answer_body(signed_in).find("<p>Anmeldung abgeschlossen, du kannst diesen Tab schließen.</p>"),
            std::string::npos);
  // The not-found page has no text in any language, so its paragraph stays empty even with "de".
  EXPECT_NE(answer_body(not_found).find("<p></p>"), std::string::npos);
}

TEST(SignInAnswer, FixedPageWithItsLengthAndHeaders) {
  const std::string not_found = sign_in_answer(SignInPage::NotFound, std::nullopt);
  // Compares the whole head up to the blank line, so an added or reordered header fails here too.
  EXPECT_EQ(not_found.substr(0, not_found.find("\r\n\r\n")),
            "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 283\r\n"
            "Connection: close");
  EXPECT_EQ(answer_body(not_found),
            "<!doctype html><meta charset=utf-8><title>ZenvarLauncher</title><body style=\"margin:0;display:grid;"
            "place-items:center;height:100vh;background:#0a0b10;color:#fff;font-family:Segoe UI,sans-serif\"><div "
            "style=\"text-align:center\"><h1 style=\"color:#ff2a3d\">ZenvarLauncher</h1><p></p></div>");
  const std::string signed_in = sign_in_answer(SignInPage::SignedIn, "xx");  // unknown: both languages
  EXPECT_NE(signed_in.find("Content-Length: 366\r\n"), std::string::npos);
  // Content-Length counts bytes, as size() does; letters such as "ş" take two in UTF-8. The text
  // adds 366 - 283 = 83 bytes to the empty page.
  EXPECT_EQ(answer_body(signed_in).size(), 366u);
  for (const char* language : {"tr", "en", "de", "es", "pt", "fr", "it", "pl", "hi", "ru"}) {
    SCOPED_TRACE(language);
    for (const SignInPage page : {SignInPage::SignedIn, SignInPage::Cancelled, SignInPage::Invalid}) {
      const std::string body = answer_body(sign_in_answer(page, language));
      // The page without text has 283 bytes, so a missing translation would show up as a body of
      // that size.
      EXPECT_GT(body.size(), 283u + 5);
      EXPECT_EQ(body.find(" / "), std::string::npos);  // one language only
    }
  }
}

}  // namespace
}  // namespace zenvar
