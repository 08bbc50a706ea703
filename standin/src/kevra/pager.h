#pragma once
// KEVRA list semantics behind "kevra-fetch": filters, pages and the next-page URL.
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "kevra/record_index.h"

namespace standin {

// Query parameters in the order given; a text value is a list of one.
using KevraQuery = std::vector<std::pair<std::string, std::vector<std::string>>>;

struct PageOptions {
  int default_limit = 25;
  int max_limit = 200;
  std::string list_url;  // where next_url points, e.g. https://127.0.0.1:18330/v1/events
};

// Accepts {"key": "text" | number | ["text", ...]}; anything else is a 400.
Result<KevraQuery> kevra_query_from_json(const Json& query);

// One page of the records that pass every filter. With the records' index only the records it
// names are read; the answer is the same.
Result<Json> kevra_page(const std::vector<Json>& records, const KevraQuery& query, const PageOptions& options,
                        const RecordIndex* index = nullptr);

// The first record whose id reads as `id`, or null.
Json kevra_record(const std::vector<Json>& records, const std::string& id, const RecordIndex* index = nullptr);

}  // namespace standin
