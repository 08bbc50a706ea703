/*
 * Reads fields out of records and files each record's position by id value and by month, so that
 * lookups need not touch the records. The constructor fills the lists in one pass; equal_to_any
 * and within_months only read them. Positions are offsets into the vector given to the constructor
 * and hold only while that vector keeps its order and contents. The pager reads fields and numbers
 * through the same kevra_field and kevra_number, which keeps both sides in agreement on what a
 * value is.
 */
#include "kevra/record_index.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

void append(RecordIndex::Positions& out, const RecordIndex::Positions& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Lists for several values or months are joined end to end, so sorting restores dataset order. It
// must come before unique, which drops only neighbouring repeats, such as those from the values
// "7" and "7.0".
RecordIndex::Positions in_order(RecordIndex::Positions positions) {
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

}  // namespace

const Json* kevra_field(const Json& record, const std::string& name) {
  if (!record.is_object()) return nullptr;
  auto it = record.find(name);
  if (it != record.end() && !it->is_null()) return &*it;
  // Falls back from "project_id" to the id inside "project" when the direct field is missing or
  // null. The size test keeps a bare "_id" from being cut down to an empty name.
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "_id") == 0) {
    auto owner = record.find(name.substr(0, name.size() - 3));
    if (owner != record.end() && owner->is_object()) {
      auto id = owner->find("id");
      if (id != owner->end() && !id->is_null()) return &*id;
    }
  }
  return nullptr;
}

std::optional<double> kevra_number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12abc" is refused by the end test. The
  // finite test refuses "inf", "nan" and overflows such as "1e999".
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

RecordIndex::RecordIndex(const std::vector<Json>& records) {
  // Entries are made even when there are no records, because the lookups take a missing entry as
  // "not indexed" and an empty list as "nothing matches".
  for (const auto& field : INDEXED_ID_FIELDS) by_value_[field];
  for (const auto& field : INDEXED_DATE_FIELDS) by_month_[field];
  for (uint32_t at = 0; at < records.size(); ++at) {
    const Json& record = records[at];
    // A field holding an object, a list or null never passes an equality filter.
    for (auto& [field, index] : by_value_) {
      const Json* v = kevra_field(record, field);
      if (!v) continue;
      if (v->is_number())
        index.numbers[v->get<double>()].push_back(at);
      else if (v->is_string())
        index.texts[to_lower(v->get<std::string>())].push_back(at);
      else if (v->is_boolean())
        (v->get<bool>() ? index.yes : index.no).push_back(at);
    }
    // A missing field never passes a range filter; every other value that is no wall time
    // may still compare as a number or as text.
    for (auto& [field, index] : by_month_) {
      const Json* v = kevra_field(record, field);
      if (!v) continue;
      auto wall = v->is_string() ? local_wall_time(v->get<std::string>()) : std::nullopt;
      if (wall)
        index.months[wall->substr(0, 7)].push_back(at);
      else
        index.elsewhere.push_back(at);
    }
  }
}

std::optional<RecordIndex::Positions> RecordIndex::equal_to_any(const std::string& field,
                                                                const std::vector<std::string>& values) const {
  auto found = by_value_.find(field);
  if (found == by_value_.end()) return std::nullopt;
  const ByValue& index = found->second;
  Positions out;
  for (const auto& wanted : values) {
    // "7" is looked up both as a number and as text, since one record may hold 7 and another "7".
    if (auto n = kevra_number(wanted)) {
      auto it = index.numbers.find(*n);
      if (it != index.numbers.end()) append(out, it->second);
    }
    std::string lower = to_lower(wanted);
    auto it = index.texts.find(lower);
    if (it != index.texts.end()) append(out, it->second);
    if (lower == "true") append(out, index.yes);
    if (lower == "false") append(out, index.no);
  }
  return in_order(std::move(out));
}

std::optional<RecordIndex::Positions> RecordIndex::within_months(const std::string& field, const std::string& from,
                                                                 const std::string& to) const {
  auto found = by_month_.find(field);
  if (found == by_month_.end()) return std::nullopt;
  const ByMonth& index = found->second;
  Positions out = index.elsewhere;
  // "YYYY-MM" texts sort in time order, so lower_bound finds the first month not before `from`,
  // and the loop takes `to` itself as well: "2024-11" to "2025-01" covers three months.
  auto it = from.empty() ? index.months.begin() : index.months.lower_bound(from);
  for (; it != index.months.end() && (to.empty() || it->first <= to); ++it) append(out, it->second);
  return in_order(std::move(out));
}

}  // namespace standin
