/*
 * Sends one request through a handler that gathers head and body in memory and reports itself done
 * once its limit is reached. The collector lives for a single call, and its contents are moved out
 * at the end.
 */
#include "platforms/api_answer.h"

namespace zenvar {
namespace {

class CappedCollector final : public ResponseHandler {
 public:
  explicit CappedCollector(std::size_t limit) : limit_(limit) {}

  Status on_response(const HttpResponse& response) override {
    answer_.response = response;
    head_seen_ = true;
    return {};
  }
  Status on_body(std::string_view piece) override {
    // Cutting each piece to the room left keeps the body within the limit, so this subtraction
    // cannot wrap.
    answer_.body.append(piece.substr(0, limit_ - answer_.body.size()));
    return {};
  }
  bool done() const override { return answer_.body.size() >= limit_; }

  bool head_seen() const { return head_seen_; }
  CappedAnswer take() { return std::move(answer_); }

 private:
  std::size_t limit_;
  bool head_seen_ = false;
  CappedAnswer answer_;
};

}  // namespace

std::expected<CappedAnswer, AnswerFailure> read_capped_answer(HttpClient& client, const HttpRequest& request,
                                                              std::size_t cap) {
  // With a cap of 10, a 12-byte body is kept as 11 bytes, while one of exactly 10 stays
  // distinguishable as whole.
  CappedCollector collector(cap + 1);
  if (auto sent = client.send(request, collector); !sent) {
    std::optional<HttpResponse> head;
    if (collector.head_seen()) head = collector.take().response;
    return std::unexpected(AnswerFailure{std::move(head), sent.error()});
  }
  return collector.take();
}

}  // namespace zenvar
