/*
 * Feeds sample answers and payloads to the checks and compares the reported place and reason.
 * Replies run through a table in which an empty expectation means a fit; the payload and the
 * unknown command are compared on their own. The samples go through the real interface
 * description, so a change to a declared form can change what is expected here.
 */
#include "commands/shape_check.h"

#include <gtest/gtest.h>

#include <string>

namespace zenvar::testing {
namespace {

struct Misfit {
  std::string name;  // a command, or an event
  std::string json;
  std::string found;  // empty when it fits
};

// The check names the place where an answer or a payload leaves its declared form.
TEST(ShapeCheck, NamesWhereAnAnswerOrAPayloadLeavesItsDeclaredForm) {
  // The rows cover a fit, a wrong type in a member and in an array element, an undeclared key, a
  // text outside its choices inside an array and a map, and a value that fits no form of a union.
  const Misfit replies[] = {
      {"content_install", R"("pack.zip")", ""},
      {"get_state", R"({"state":null,"news":null})", "$.state: expected an object, found null"},
      {"mods_list", R"({"managed":[],"external":[1]})", "$.external[0]: expected a string, found 1"},
      {"mods_list", R"({"managed":[],"external":[],"extra":true})", "$: undeclared key `extra`"},
      {"list_installed_versions", R"([{"mc":"1.21.4","loader":"Fabrik","loader_version":null,"quick_id":null}])",
       R"($[0].loader: not one of the declared texts: "Fabrik")"},
      {"profile_statuses", R"({"a":"broken"})", R"($.a: not one of the declared texts: "broken")"},
      {"server_rate", R"({"votes":1,"last_vote":0,"rating":300,"favorite":false})", "fits none of its forms"},
      {"is_installed", R"("true")", R"($: expected a boolean, found "true")"},
  };
  for (const Misfit& misfit : replies) {
    const auto wrong = reply_mismatch(misfit.name, misfit.json);
    if (misfit.found.empty()) {
      EXPECT_EQ(wrong, std::nullopt) << misfit.name;
    } else {
      ASSERT_TRUE(wrong) << misfit.name << " " << misfit.json;
      // The expected text is searched for, not compared whole, because a union's message also
      // quotes the reason of each form it tried.
      EXPECT_NE(wrong->find(misfit.found), std::string::npos) << *wrong;
    }
  }
  // Every other key in this payload is accepted, so the missing `total_bytes` is the one thing
  // left to report.
  EXPECT_EQ(payload_mismatch("zenvarlauncher://mods-progress",
                             R"({"profile_id":"00000000-0000-4000-8000-000000000000","filename":"a.jar",)"
                             R"("file_bytes":1,"file_total":2,"completed_bytes":1})"),
            "$: missing key `total_bytes`");
  EXPECT_EQ(reply_mismatch("get_stat", "null"), "no command named get_stat");
}

}  // namespace
}  // namespace zenvar::testing
