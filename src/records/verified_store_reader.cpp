/*
 * Reads the verified store's JSON as a stream and hands each finished entry to a sink, without
 * building a document in memory. The parser calls EntryReader for every token; its place says what
 * may come next, and any callback that returns false ends the parse. Unknown members are passed
 * over, while the known ones must each occur exactly once with the right type. The version is
 * returned only after the whole text was accepted, so entries already given to the sink count only
 * if a version comes back.
 */
#include "records/verified_store_reader.h"

#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

namespace zenvar {
namespace {

// As deep as the record kit reads.
constexpr std::size_t kMaxDepth = 127;

// nlohmann-json's SAX events, turned into entries. Every event outside the launcher's form ends
// the parse (the reader returns false), and so does a member given twice.
class EntryReader {
 public:
  using number_integer_t = nlohmann::json::number_integer_t;
  using number_unsigned_t = nlohmann::json::number_unsigned_t;
  using number_float_t = nlohmann::json::number_float_t;
  using string_t = nlohmann::json::string_t;
  using binary_t = nlohmann::json::binary_t;

  // Keeps a reference, so the sink must outlive the reader.
  explicit EntryReader(const VerifiedEntrySink& sink) : sink_(sink) {}

  // These kinds are accepted only inside an unknown member. The parser reports negative numbers as
  // integers and fractions as floats, so a len of -1 or 1.0 ends the parse here.
  bool null() { return skipped(); }
  bool boolean(bool) { return skipped(); }
  bool number_integer(number_integer_t) { return skipped(); }
  bool number_float(number_float_t, const string_t&) { return skipped(); }
  bool binary(binary_t&) { return false; }

  bool number_unsigned(number_unsigned_t value) {
    if (skipping_ > 0 || place_ == Place::SkipValue) return skipped();
    switch (place_) {
      case Place::Version:
        // Refused before the cast, which would otherwise turn 4294967296 into version 0.
        if (value > std::numeric_limits<std::uint32_t>::max()) return false;
        version_ = static_cast<std::uint32_t>(value);
        place_ = Place::Top;
        return true;
      case Place::Len:
        entry_.len = value;
        place_ = Place::Entry;
        return true;
      case Place::Modified:
        entry_.modified = value;
        place_ = Place::Entry;
        return true;
      default:
        return false;
    }
  }

  bool string(string_t& value) {
    if (skipping_ > 0 || place_ == Place::SkipValue) return skipped();
    if (place_ != Place::Hash) return false;
    entry_.hash = std::move(value);
    place_ = Place::Entry;
    return true;
  }

  bool start_object(std::size_t) {
    // Counted before the check for passed-over values, so nesting in unknown members is limited
    // too. Level 127 is accepted, level 128 is not.
    if (++depth_ > kMaxDepth) return false;
    if (skipping_ > 0 || place_ == Place::SkipValue) return open_skipped();
    switch (place_) {
      case Place::Start:
        place_ = Place::Top;
        return true;
      case Place::Entries:
        place_ = Place::EntryKeys;
        return true;
      case Place::EntryValue:
        // A fresh entry and cleared bits, so that nothing of the previous entry can complete this
        // one.
        entry_ = VerifiedEntry{};
        seen_ = 0;
        place_ = Place::Entry;
        return true;
      default:
        return false;
    }
  }

  bool start_array(std::size_t) {
    if (++depth_ > kMaxDepth) return false;
    if (skipping_ > 0 || place_ == Place::SkipValue) return open_skipped();
    // The launcher's form has no arrays; entries is an object keyed by name.
    return false;
  }

  bool key(string_t& name) {
    // Keys inside a passed-over object mean nothing, even when one is called "version" or "len".
    if (skipping_ > 0) return true;
    switch (place_) {
      case Place::Top:
        if (name == "version") return take_member(kVersionSeen, Place::Version);
        if (name == "entries") return take_member(kEntriesSeen, Place::Entries);
        place_ = Place::SkipValue;
        after_skip_ = Place::Top;
        return true;
      case Place::EntryKeys:
        // Entry names are not compared with earlier ones: a name given twice reaches the sink
        // twice.
        entry_key_ = std::move(name);
        place_ = Place::EntryValue;
        return true;
      case Place::Entry:
        if (name == "len") return take_field(kLenSeen, Place::Len);
        if (name == "modified") return take_field(kModifiedSeen, Place::Modified);
        if (name == "hash") return take_field(kHashSeen, Place::Hash);
        place_ = Place::SkipValue;
        after_skip_ = Place::Entry;
        return true;
      default:
        return false;
    }
  }

  bool end_object() {
    --depth_;
    if (skipping_ > 0) return close_skipped();
    switch (place_) {
      case Place::Entry:
        // All three bits must be set, 1 + 2 + 4 = 7. An entry with only len and hash has 5 and
        // ends the parse.
        if (seen_ != (kLenSeen | kModifiedSeen | kHashSeen)) return false;
        sink_(std::move(entry_key_), std::move(entry_));
        // A moved-from string has unspecified content, so it is set to a known state.
        entry_key_.clear();
        place_ = Place::EntryKeys;
        return true;
      case Place::EntryKeys:
        place_ = Place::Top;
        return true;
      case Place::Top:
        if (top_seen_ != (kVersionSeen | kEntriesSeen)) return false;
        place_ = Place::End;
        return true;
      default:
        return false;
    }
  }

  bool end_array() {
    --depth_;
    return skipping_ > 0 && close_skipped();
  }

  // Returning false makes sax_parse report failure as an ordinary result.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

  std::optional<std::uint32_t> version() const {
    return place_ == Place::End ? std::optional(version_) : std::nullopt;
  }

 private:
  // What the reader is in or waits for. One entry runs Start, Top, Entries, EntryKeys, EntryValue,
  // Entry, then Len, Modified and Hash in any order, each returning to Entry, and back through
  // EntryKeys and Top to End.
  enum class Place : std::uint8_t {
    Start, Top, Version, Entries, EntryKeys, EntryValue, Entry, Len, Modified, Hash, SkipValue, End
  };
  // The two groups reuse the same bit values, so they are kept apart in top_seen_ and seen_.
  static constexpr unsigned kVersionSeen = 1, kEntriesSeen = 2;
  static constexpr unsigned kLenSeen = 1, kModifiedSeen = 2, kHashSeen = 4;

  bool take_member(unsigned bit, Place next) {
    if ((top_seen_ & bit) != 0) return false;
    top_seen_ |= bit;
    place_ = next;
    return true;
  }
  bool take_field(unsigned bit, Place next) {
    if ((seen_ & bit) != 0) return false;
    seen_ |= bit;
    place_ = next;
    return true;
  }
  // A scalar in a passed-over value, or as the whole passed-over value.
  bool skipped() {
    if (skipping_ > 0) return true;
    // Outside a passed-over value this refuses the token, which is how a null for hash or a true
    // for version fails.
    if (place_ != Place::SkipValue) return false;
    place_ = after_skip_;
    return true;
  }
  bool open_skipped() {
    ++skipping_;
    return true;
  }
  bool close_skipped() {
    // For an unknown member {"a": [1]} the count goes 1, 2, 1, 0, and only at 0 does reading
    // resume at the place the key was found in.
    if (--skipping_ == 0) place_ = after_skip_;
    return true;
  }

  const VerifiedEntrySink& sink_;
  Place place_ = Place::Start;
  Place after_skip_ = Place::Top;
  std::size_t depth_ = 0;
  std::size_t skipping_ = 0;
  unsigned top_seen_ = 0;
  unsigned seen_ = 0;
  std::uint32_t version_ = 0;
  std::string entry_key_;
  VerifiedEntry entry_;
};

}  // namespace

std::optional<std::uint32_t> read_verified_store_entries(std::string_view text, const VerifiedEntrySink& sink) {
  // The record kit refuses a byte-order mark, which nlohmann-json would pass over.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  EntryReader reader(sink);
  try {
    // The final true makes the parser refuse anything but white space after the top object.
    if (!nlohmann::json::sax_parse(text, &reader, nlohmann::json::input_format_t::json, true)) return std::nullopt;
  } catch (const nlohmann::json::exception&) {
    // Only the JSON library's exceptions become an empty result; any other, such as one thrown by
    // the sink, passes to the caller.
    return std::nullopt;
  }
  return reader.version();
}

}  // namespace zenvar
