/*
 * Words the invalid-argument error, naming the key before the command although the parameters come
 * the other way round.
 */
#include "records/json/args.h"

namespace zenvar::json {

Error invalid_argument(std::string_view command, std::string_view key, std::string_view reason) {
  return Error("invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " +
               std::string(reason));
}

}  // namespace zenvar::json
