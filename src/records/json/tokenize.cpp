/*
 * Turns JSON into a flat token list, either from text or from a value already parsed. For text,
 * tokenize_text runs nlohmann's event parser over TrackingIterators and a TokenCollector receives
 * the events; both share one mark for the furthest byte read, which the iterators advance and the
 * collector turns into offsets. A callback that returns false stops the parse, and the collector
 * then holds the message to report. For a parsed value, append_value_tokens walks the tree
 * recursively and emits the same kinds of tokens, with their end left at 0.
 */
#include "records/json/tokenize.h"

#include <algorithm>
#include <iterator>

#include "foundation/json_errors.h"

namespace zenvar::json {
namespace {

// Walks the text for nlohmann's parser and remembers how far the parser has read, so that
// every token and every error knows its place in the text.
class TrackingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator() = default;
  // The mark behind furthest belongs to the caller and is shared by copies of the iterator, so it
  // must outlive them and hold the start of the text before the first step.
  TrackingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}

  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    ++at_;
    // Copies may lag behind one another; stepping an older one must not take the shared mark back.
    if (at_ > *furthest_) *furthest_ = at_;
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  const char** furthest_ = nullptr;
};

// Collects the parser's events as tokens, counts members and elements, and enforces the
// nesting limit.
class TokenCollector {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  // Keeps a pointer to the caller's mark rather than its value, since the mark moves while the
  // parse runs.
  TokenCollector(std::string_view text, const char* const* furthest) : text_(text), begin_(text.data()), furthest_(furthest) {}

  bool null() { return scalar(Token{.kind = Token::Kind::Null}); }
  bool boolean(bool value) { return scalar(Token{.kind = Token::Kind::Boolean, .boolean = value}); }
  // Receives whole numbers written with a minus sign: -5 becomes Negative with the value -5, while
  // a plain 5 arrives at number_unsigned.
  bool number_integer(number_integer_t value) {
    // The parser reads "-0" as the integer 0; it has a minus sign, so it counts as the
    // floating-point -0.0 and never as an unsigned number.
    if (value == 0) return scalar(Token{.kind = Token::Kind::Float, .float_value = -0.0});
    return scalar(Token{.kind = Token::Kind::Negative, .negative_value = value});
  }
  bool number_unsigned(number_unsigned_t value) {
    return scalar(Token{.kind = Token::Kind::Unsigned, .unsigned_value = value});
  }
  bool number_float(number_float_t value, const string_t&) {
    return scalar(Token{.kind = Token::Kind::Float, .float_value = value});
  }
  bool string(string_t& value) { return scalar(Token{.kind = Token::Kind::String, .text = std::move(value)}); }
  bool binary(binary_t&) { return false; }  // never produced by the text parser

  // The size argument is ignored because the text parser does not know it in advance; count starts
  // at 0 and grows as members arrive.
  bool start_object(std::size_t) { return open(Token::Kind::BeginObject); }
  bool key(string_t& value) {
    // The key stands for its whole member, so count_element leaves objects alone and the value is
    // not counted twice. A repeated key counts again. For {"a":[1,2]} the object ends with a count
    // of 1 and the array with 2.
    ++tokens_[open_.back()].count;
    push(Token{.kind = Token::Kind::Key, .text = std::move(value)});
    return true;
  }
  bool end_object() { return close(Token::Kind::EndObject); }
  bool start_array(std::size_t) { return open(Token::Kind::BeginArray); }
  bool end_array() { return close(Token::Kind::EndArray); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    // "…; expected end of input" is a second value. Every other fault gets our own text, with its
    // place; the parser's would quote what it last read.
    if (std::string_view(error.what()).find("; expected end of input") != std::string_view::npos) {
      error_ = "trailing characters";
    } else {
      error_ = json_parse_error_text(error, text_, position);
      placed_ = true;
    }
    error_offset_ = position;
    return false;
  }

  // Moves the list out, so it is meant to be called once, after the parse has succeeded.
  Tokens take_tokens() { return std::move(tokens_); }
  const std::string& error() const { return error_; }
  std::size_t error_offset() const { return error_offset_; }
  // The error already names its place.
  bool placed() const { return placed_; }

 private:
  std::size_t offset() const { return static_cast<std::size_t>(*furthest_ - begin_); }

  void push(Token token) {
    token.end = offset();
    tokens_.push_back(std::move(token));
  }
  void count_element() {
    if (!open_.empty() && tokens_[open_.back()].kind == Token::Kind::BeginArray) ++tokens_[open_.back()].count;
  }
  bool scalar(Token token) {
    count_element();
    push(std::move(token));
    return true;
  }
  bool open(Token::Kind kind) {
    // This must come before the new container goes on the stack, so that it counts as an element
    // of its parent and not of itself.
    count_element();
    // With a limit of 127, the 127th nested level still opens and the 128th fails.
    if (open_.size() >= kMaxDepth) {
      error_ = "recursion limit exceeded";
      error_offset_ = offset();
      return false;
    }
    // Remembers the index that the begin token gets from the push below. A pointer would dangle
    // once the token vector grows.
    open_.push_back(tokens_.size());
    push(Token{.kind = kind});
    return true;
  }
  bool close(Token::Kind kind) {
    // The parser reports an end only after its matching begin, so the stack is not empty here.
    open_.pop_back();
    push(Token{.kind = kind});
    return true;
  }

  std::string_view text_;
  const char* begin_;
  const char* const* furthest_;
  Tokens tokens_;
  std::vector<std::size_t> open_;
  std::string error_;
  std::size_t error_offset_ = 0;
  bool placed_ = false;
};

void append_value_tokens(const nlohmann::json& value, Tokens& out) {
  using Kind = Token::Kind;
  switch (value.type()) {
    case nlohmann::json::value_t::object:
      out.push_back(Token{.kind = Kind::BeginObject, .count = value.size()});
      for (const auto& [key, member] : value.items()) {
        out.push_back(Token{.kind = Kind::Key, .text = key});
        append_value_tokens(member, out);
      }
      out.push_back(Token{.kind = Kind::EndObject});
      return;
    case nlohmann::json::value_t::array:
      out.push_back(Token{.kind = Kind::BeginArray, .count = value.size()});
      for (const auto& element : value) append_value_tokens(element, out);
      out.push_back(Token{.kind = Kind::EndArray});
      return;
    case nlohmann::json::value_t::string:
      out.push_back(Token{.kind = Kind::String, .text = value.get_ref<const std::string&>()});
      return;
    case nlohmann::json::value_t::boolean:
      out.push_back(Token{.kind = Kind::Boolean, .boolean = value.get<bool>()});
      return;
    case nlohmann::json::value_t::number_unsigned:
      out.push_back(Token{.kind = Kind::Unsigned, .unsigned_value = value.get<std::uint64_t>()});
      return;
    case nlohmann::json::value_t::number_integer: {
      const auto number = value.get<std::int64_t>();
      // A value built from a signed C++ integer can hold a non-negative number under the signed
      // type; json(5) yields Unsigned 5, just as the text 5 does.
      if (number >= 0) {
        out.push_back(Token{.kind = Kind::Unsigned, .unsigned_value = static_cast<std::uint64_t>(number)});
      } else {
        out.push_back(Token{.kind = Kind::Negative, .negative_value = number});
      }
      return;
    }
    case nlohmann::json::value_t::number_float:
      out.push_back(Token{.kind = Kind::Float, .float_value = value.get<double>()});
      return;
    // Besides null, binary and discarded values land here, as they have no token kind of their
    // own.
    default:
      out.push_back(Token{.kind = Kind::Null});
      return;
  }
}

}  // namespace

// Starts with a space so that it can be appended directly to a message.
std::string describe_position(std::string_view text, std::size_t offset) {
  const TextPosition at = text_position(text, offset);
  return " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

std::expected<Tokens, std::string> tokenize_text(std::string_view text) {
  // nlohmann's parser would skip a byte-order mark; the launcher's records never start with one.
  if (text.starts_with("\xEF\xBB\xBF")) return std::unexpected("expected value" + describe_position(text, 1));
  const char* furthest = text.data();
  TokenCollector collector(text, &furthest);
  const TrackingIterator first(text.data(), &furthest);
  const TrackingIterator last(text.data() + text.size(), &furthest);
  // The final true demands the end of input after the first value; without it, the text "1 2"
  // would pass as 1.
  if (!nlohmann::json::sax_parse(first, last, &collector, nlohmann::json::input_format_t::json, true)) {
    // Syntax errors already name their place, while trailing characters and the depth limit need
    // it appended.
    if (collector.placed()) return std::unexpected(collector.error());
    return std::unexpected(collector.error() + describe_position(text, collector.error_offset()));
  }
  return collector.take_tokens();
}

Tokens tokenize_value(const nlohmann::json& value) {
  Tokens tokens;
  append_value_tokens(value, tokens);
  return tokens;
}

}  // namespace zenvar::json
