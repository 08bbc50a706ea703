#pragma once
// Where "kevra-fetch" finds records without reading all of them: positions by id and by month,
// built once when the dataset loads. An index names a superset of the records that can pass a
// filter, in dataset order; the pager still applies every filter to them, so its answers are
// exactly those of a full scan.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace standin {

// A field of a record; "project_id" also reads the id of an embedded "project" object.
const Json* kevra_field(const Json& record, const std::string& name);

// A whole text read as a finite number.
std::optional<double> kevra_number(const std::string& text);

// Fields matched by value (id[], project_id[]) and date-time fields bounded by range.
inline const std::vector<std::string> INDEXED_ID_FIELDS = {"id", "project_id"};
inline const std::vector<std::string> INDEXED_DATE_FIELDS = {"start", "departure"};

class RecordIndex {
 public:
  using Positions = std::vector<uint32_t>;

  RecordIndex() = default;
  explicit RecordIndex(const std::vector<Json>& records);

  // Records whose `field` may equal one of `values` (numbers by value, texts ignoring case,
  // flags as "true"/"false"); nullopt when `field` is not indexed.
  std::optional<Positions> equal_to_any(const std::string& field, const std::vector<std::string>& values) const;

  // Records whose `field` may fall between two months ("YYYY-MM" of a local wall time, either
  // empty for no bound); nullopt when `field` is not indexed.
  std::optional<Positions> within_months(const std::string& field, const std::string& from,
                                         const std::string& to) const;

 private:
  struct ByValue {
    std::map<double, Positions> numbers;
    std::map<std::string, Positions> texts;  // lower-cased
    Positions yes, no;
  };
  struct ByMonth {
    std::map<std::string, Positions> months;
    Positions elsewhere;  // values that are no wall time, compared another way
  };
  std::map<std::string, ByValue> by_value_;
  std::map<std::string, ByMonth> by_month_;
};

}  // namespace standin
