#pragma once

// Reads verified-files.json straight into its entries, one callback per entry, without the
// record kit's token list: the file is large (an entry per installed file) and read at every
// launch. Only the form the launcher writes is taken: an object with `version` (a whole
// number) and `entries` (an object of objects with the whole numbers `len` and `modified` and
// the text `hash`), members in any order, unknown members passed over. Any other text gives
// nothing and is left to the record kit's reader (parse_verified_store), which then decides.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "records/installation_records.h"

namespace zenvar {

// Receives each entry as it is read; a repeated key comes again, and the later one counts.
using VerifiedEntrySink = std::function<void(std::string&& key, VerifiedEntry&& entry)>;

// The file's `version` once every entry went to the sink, or nothing when the text is not in the
// launcher's form (what the sink received must then be dropped).
std::optional<std::uint32_t> read_verified_store_entries(std::string_view text, const VerifiedEntrySink& sink);

}  // namespace zenvar
