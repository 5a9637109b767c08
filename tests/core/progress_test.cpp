/*
 * Checks how progress_from_status reads a count such as "3/10" from the end of a status text, and
 * when it gives nothing.
 */
#include "core/progress.h"

#include <gtest/gtest.h>

namespace zenvar {
namespace {

TEST(ProgressFromStatus, ReadsTheCountAfterTheLastColon) {
  struct Case {
    const char* text;
    std::optional<Progress> expected;
  };
  // The count may not exceed the total and the total may not be 0, so 10/3 and 0/0 give nothing
  // while 0/5 does. Numbers go up to 18446744073709551615, the largest 64-bit value; one more is
  // refused instead of wrapping round to 0. Spaces, Unicode ones included, may surround a number
  // but not split it.
  const Case cases[] = {
      {"Kütüphaneler indiriliyor: 3/10", Progress{3, 10}},
      {"Kütüphaneler indiriliyor:  3 / 10 ", Progress{3, 10}},
      {"Kütüphaneler indiriliyor: +3/10", Progress{3, 10}},
      {"Varlıklar: 1/2: 7/9", Progress{7, 9}},
      {"Varlıklar: 0/5", Progress{0, 5}},
      {"Varlıklar:\u00a04/4\u3000", Progress{4, 4}},
      {"Varlıklar: 18446744073709551615/18446744073709551615",
       Progress{18446744073709551615ULL, 18446744073709551615ULL}},
      {"Varlıklar: 1/18446744073709551616", std::nullopt},
      {"1/2: hazır", std::nullopt},
      {"Varlıklar: 10/3", std::nullopt},
      {"Varlıklar: 0/0", std::nullopt},
      {"Varlıklar: 5/0", std::nullopt},
      {"Varlıklar: -1/5", std::nullopt},
      {"Varlıklar: 3/", std::nullopt},
      {"Varlıklar: /3", std::nullopt},
      {"Varlıklar: 3/10/20", std::nullopt},
      {"Varlıklar: 3 4/10", std::nullopt},
      {"Varlıklar: +/5", std::nullopt},
      {"Varlıklar: 3/+10", Progress{3, 10}},
      {"Varlıklar 3/10", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(progress_from_status(event::Status{text}), expected) << text;
  }
}

// Both texts end in a count that a Status event would turn into 1 of 2, so the event's type alone
// makes the result empty.
TEST(ProgressFromStatus, OnlyStatusEventsCarryProgress) {
  EXPECT_EQ(progress_from_status(event::SuggestStart{"Hazır: 1/2"}), std::nullopt);
  EXPECT_EQ(progress_from_status(event::Finished{std::unexpected(std::string("Hata: 1/2"))}), std::nullopt);
}

}  // namespace
}  // namespace zenvar
