/*
 * Loads a JSON file of records per resource and moves its dates so that the data keeps its
 * distance in months from the current date. load_dataset fills the lists, apply_shift changes them
 * in place, and the indexes are built last, from the shifted records. The names in kevra_resources
 * decide which top-level keys are read; others, apart from meta, are ignored.
 */
#include "kevra/dataset.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "util/time.h"

namespace standin {

const std::vector<std::string>& kevra_resources() {
  static const std::vector<std::string> names = {"deals",     "events",   "projects",  "locations", "contacts",
                                                 "contracts", "invoices", "advancing", "travels"};
  return names;
}

bool is_kevra_resource(const std::string& name) {
  for (const auto& r : kevra_resources())
    if (r == name) return true;
  return false;
}

// Months are counted from year 0: 2024-01-31 plus 1 gives 24289, which is 2024 and month 2, and
// day 31 is cut to 29. Text after the tenth character, such as a time, is kept. Text that does not
// start with a date comes back unchanged.
std::string shift_date_text(const std::string& text, int months) {
  int y, m, d;
  if (months == 0 || text.size() < 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3) return text;
  int total = y * 12 + (m - 1) + months;
  int ny = total / 12, nm = total % 12 + 1;
  int nd = std::min(d, days_in_month(ny, unsigned(nm)));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ny, nm, nd);
  return std::string(buf) + text.substr(10);
}

namespace {

int month_index(const std::string& ym) {
  int y, m;
  if (std::sscanf(ym.c_str(), "%4d-%2d", &y, &m) != 2) return -1;
  return y * 12 + (m - 1);
}

void apply_shift(Dataset& ds, const std::string& today) {
  const Json shift = ds.meta.value("shift", Json::object());
  int base = month_index(json_text(shift, "base_month"));
  int now = month_index(today.empty() ? local_today() : today);
  // Without a readable base month the records keep their dates.
  if (base < 0 || now < 0) return;
  // Negative when today lies in a month before the base month, which moves the dates back.
  ds.shifted_months = now - base;
  std::string since = json_text(shift, "since");
  const Json fields = shift.value("fields", Json::object());
  for (const auto& [resource, names] : fields.items()) {
    auto it = ds.records.find(resource);
    if (it == ds.records.end() || !names.is_array()) continue;
    for (auto& record : it->second) {
      for (const auto& name : names) {
        std::string field = name.get<std::string>();
        if (!record.is_object() || !record.contains(field) || !record[field].is_string()) continue;
        std::string value = record[field].get<std::string>();
        // Year-first dates of equal width sort as text, so this compares dates; earlier ones stay
        // as they are.
        if (value.size() >= 10 && value.substr(0, 10) >= since)
          record[field] = shift_date_text(value, ds.shifted_months);
      }
    }
  }
}

}  // namespace

Result<Dataset> load_dataset(const std::string& path, const std::string& today) {
  Dataset ds;
  // Each resource gets a list and an index up front, so a lookup finds one even without a file.
  for (const auto& r : kevra_resources()) ds.records[r] = {};
  for (const auto& r : kevra_resources()) ds.index[r] = RecordIndex();
  if (path.empty()) return ds;
  std::ifstream in(path);
  if (!in) return make_error(2, "dataset", "cannot read dataset " + path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto parsed = parse_json(buffer.str());
  if (!parsed || !parsed->is_object()) return make_error(2, "dataset", path + " is not a JSON object");
  if (parsed->contains("meta")) ds.meta = (*parsed)["meta"];
  for (const auto& r : kevra_resources()) {
    if (!parsed->contains(r)) continue;
    const Json& list = (*parsed)[r];
    if (!list.is_array()) return make_error(2, "dataset", "\"" + r + "\" must be a list");
    for (const auto& record : list) ds.records[r].push_back(record);
  }
  apply_shift(ds, today);
  for (const auto& [resource, records] : ds.records) ds.index[resource] = RecordIndex(records);
  return ds;
}

}  // namespace standin
