#pragma once
// The KEVRA agency data that "kevra-fetch" serves, read from a JSON file.
//
// File shape: {"meta": {...}, "projects": [...], "events": [...], ...}, one list per resource.
// meta.shift = {"base_month": "YYYY-MM", "since": "YYYY-MM-DD", "fields": {"events": ["start"]}}
// moves every listed date on or after `since` by the months between base_month and the month
// of `today`, so data written around one month stays around the current month.
#include <map>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "kevra/record_index.h"

namespace standin {

const std::vector<std::string>& kevra_resources();
bool is_kevra_resource(const std::string& name);

// Read-only once loaded, so that any number of requests may read it side by side.
struct Dataset {
  Json meta = Json::object();
  std::map<std::string, std::vector<Json>> records;  // every resource present, maybe empty
  std::map<std::string, RecordIndex> index;          // one per resource, over its records
  int shifted_months = 0;
};

Result<Dataset> load_dataset(const std::string& path, const std::string& today);

// Moves the date part of an ISO date or date-time text by whole months, clamping the day.
std::string shift_date_text(const std::string& text, int months);

}  // namespace standin
