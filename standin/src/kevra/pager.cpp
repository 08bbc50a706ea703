/*
 * Turns request parameters into filters, applies them to the records and cuts out one page with a
 * link to the next. kevra_query_from_json first brings the JSON query into a list of keys and text
 * values; kevra_page builds filters from that list, lets the index propose candidates where it
 * can, and tests each candidate against all filters. kevra_record finds a single record by the
 * same equality rule. A malformed parameter ends in a 400 before a record is read. Nothing is kept
 * between calls.
 */
#include "kevra/pager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

Error bad_query(const std::string& message) { return make_error(400, "bad_query", message); }

// Gives a JSON scalar the text it would have in a URL: 5 becomes "5", true becomes "true". Later
// steps work on texts alone.
std::string scalar_text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  return v.dump();
}

// The type of the record's field decides how the wanted text is read, so a field 7 equals "7.0"
// but a field "7" does not. Objects and lists equal nothing. RecordIndex::equal_to_any has to find
// at least every match accepted here; a looser rule in this place needs the same change there.
bool equals(const Json& field, const std::string& wanted) {
  if (field.is_number()) {
    auto n = kevra_number(wanted);
    return n && *n == field.get<double>();
  }
  if (field.is_boolean()) return to_lower(wanted) == (field.get<bool>() ? "true" : "false");
  if (field.is_string()) return to_lower(field.get<std::string>()) == to_lower(wanted);
  return false;
}

// Negative, zero or positive; nullopt when the two cannot be compared.
std::optional<int> compare(const Json& field, const std::string& bound) {
  auto sign = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
  if (field.is_number()) {
    auto n = kevra_number(bound);
    if (!n) return std::nullopt;
    return sign(field.get<double>(), *n);
  }
  if (!field.is_string()) return std::nullopt;
  const std::string text = field.get<std::string>();
  // Date-times compare as local wall times: the bounds the client sends carry no zone.
  auto wall = local_wall_time(text);
  auto bound_wall = local_wall_time(bound);
  if (wall && bound_wall) return sign(*wall, *bound_wall);
  // Numbers are tried before plain text because "10" sorts before "9" as text. Plain text order is
  // the last resort, when either side is not a number.
  auto n = kevra_number(text), b = kevra_number(bound);
  if (n && b) return sign(*n, *b);
  return sign(text, bound);
}

struct Filter {
  enum class Kind { AnyOf, Range } kind;
  std::string field;
  std::string op;
  std::vector<std::string> values;
};

Result<std::vector<Filter>> build_filters(const KevraQuery& query) {
  std::vector<Filter> filters;
  for (const auto& [key, values] : query) {
    if (key == "limit" || key == "page" || key == "offset") continue;
    size_t open = key.find('[');
    if (open != std::string::npos && key.back() == ']') {
      // For "start[gte]" the bracket is at 5 and the size is 10, so the operator is the 10 - 5 - 2
      // = 3 characters after the bracket, "gte", and the field is "start".
      std::string op = key.substr(open + 1, key.size() - open - 2);
      std::string field = key.substr(0, open);
      if (op.empty()) {
        // id[] and project_id[]: a list, sent as repeated values or one comma-separated text.
        Filter f{Filter::Kind::AnyOf, field, "", {}};
        // "1, 2,,3" gives the items "1", "2" and "3": spaces around an item are trimmed and blank
        // items dropped.
        for (const auto& v : values) {
          size_t start = 0;
          while (start <= v.size()) {
            size_t comma = v.find(',', start);
            std::string item = trim(v.substr(start, comma == std::string::npos ? comma : comma - start));
            if (!item.empty()) f.values.push_back(item);
            if (comma == std::string::npos) break;
            start = comma + 1;
          }
        }
        // The filter is kept even when no item was left. It then matches no record, so an empty
        // id[] gives an empty page and not the whole list.
        filters.push_back(std::move(f));
        continue;
      }
      static const char* ops[] = {"gte", "lte", "gt", "lt", "eq", "ne"};
      if (std::find(std::begin(ops), std::end(ops), op) == std::end(ops))
        return bad_query("unsupported operator [" + op + "] on " + field);
      // passes and bound_month read values[0] of a range filter without looking at the size, so
      // exactly one value must be ensured here.
      if (values.size() != 1) return bad_query(key + " takes one value");
      filters.push_back(Filter{Filter::Kind::Range, field, op, values});
      continue;
    }
    // A plain key matches any of its values, each taken whole: commas are not split here as they
    // are for key[].
    filters.push_back(Filter{Filter::Kind::AnyOf, key, "", values});
  }
  return filters;
}

bool passes(const Json& record, const Filter& f) {
  const Json* v = kevra_field(record, f.field);
  // A missing or null field fails every filter, "ne" included, so a record without the field is
  // not returned as "different".
  if (!v) return false;
  if (f.kind == Filter::Kind::AnyOf) {
    for (const auto& wanted : f.values)
      if (equals(*v, wanted)) return true;
    return false;
  }
  auto c = compare(*v, f.values[0]);
  if (!c) return false;
  if (f.op == "gte") return *c >= 0;
  if (f.op == "lte") return *c <= 0;
  if (f.op == "gt") return *c > 0;
  if (f.op == "lt") return *c < 0;
  if (f.op == "eq") return *c == 0;
  // Only "ne" can be left here, as build_filters refuses operators outside its list.
  return *c != 0;
}

// The month of a bound that reads as a wall time: a wall time at or after the bound lies in
// that month or a later one, whatever the time of day.
std::string bound_month(const Filter& f) {
  // A bound such as 2024-05-10T08:00 gives "2024-05". An empty result tells narrowest that months
  // say nothing about this bound, since it will be compared as a number or as text.
  auto wall = local_wall_time(f.values[0]);
  return wall ? wall->substr(0, 7) : std::string();
}

// The fewest positions that one indexed filter leaves; nullopt when no filter is indexed.
std::optional<RecordIndex::Positions> narrowest(const RecordIndex& index, const std::vector<Filter>& filters) {
  std::optional<RecordIndex::Positions> best;
  for (const auto& f : filters) {
    std::optional<RecordIndex::Positions> found;
    if (f.kind == Filter::Kind::AnyOf) {
      found = index.equal_to_any(f.field, f.values);
    } else if (f.op != "ne") {
      std::string month = bound_month(f);
      if (month.empty()) continue;
      // The bound's own month stays in the range even for "gt" and "lt", because other days of
      // that month may still pass. For "eq" both ends are the same month.
      bool lower = f.op == "gte" || f.op == "gt" || f.op == "eq";
      bool upper = f.op == "lte" || f.op == "lt" || f.op == "eq";
      found = index.within_months(f.field, lower ? month : "", upper ? month : "");
    }
    // Only the shortest list is kept; lists of several filters are not intersected. That is enough
    // because kevra_page tests every candidate against all filters again.
    if (found && (!best || found->size() < best->size())) best = std::move(found);
  }
  return best;
}

Result<long long> positive(const KevraQuery& query, const std::string& key, long long fallback, long long minimum) {
  for (const auto& [k, values] : query) {
    if (k != key) continue;
    if (values.size() != 1) return bad_query(key + " takes one value");
    auto n = kevra_number(values[0]);
    // Refuses "abc", "2.5" and values under the minimum, so a limit or page of 0 is an error while
    // an offset of 0 is fine. The fallback is returned unchecked when the key is absent.
    if (!n || *n != std::floor(*n) || *n < double(minimum))
      return bad_query(key + " must be an integer of at least " + std::to_string(minimum));
    return (long long)*n;
  }
  return fallback;
}

// Repeats the caller's query with the page replaced. The limit is written as the capped size:
// limit=500 and page=2 under a maximum of 200 become limit=200&page=3. The offset is carried along
// unchanged, because kevra_page adds it anew on every page.
std::string next_url(const PageOptions& options, const KevraQuery& query, long long limit, long long page) {
  std::string q;
  auto add = [&](const std::string& k, const std::string& v) {
    q += (q.empty() ? "" : "&") + percent_encode(k) + "=" + percent_encode(v);
  };
  bool limit_written = false;
  for (const auto& [key, values] : query) {
    if (key == "page") continue;
    if (key == "limit") {
      add(key, std::to_string(limit));
      limit_written = true;
      continue;
    }
    for (const auto& v : values) add(key, v);
  }
  if (!limit_written) add("limit", std::to_string(limit));
  add("page", std::to_string(page));
  return options.list_url + "?" + q;
}

}  // namespace

Result<KevraQuery> kevra_query_from_json(const Json& query) {
  KevraQuery out;
  if (query.is_null()) return out;
  if (!query.is_object()) return bad_query("query must be an object");
  for (const auto& [key, value] : query.items()) {
    std::vector<std::string> values;
    // An empty list is let through. Under a plain key it becomes a filter that no record passes;
    // for limit, page, offset or a range it is refused later, as those take one value.
    if (value.is_array()) {
      for (const auto& item : value) {
        if (item.is_object() || item.is_array() || item.is_null())
          return bad_query("query." + key + " must hold texts");
        values.push_back(scalar_text(item));
      }
    } else if (value.is_string() || value.is_number() || value.is_boolean()) {
      values.push_back(scalar_text(value));
    } else {
      return bad_query("query." + key + " must be a text or a list of texts");
    }
    out.emplace_back(key, std::move(values));
  }
  return out;
}

Result<Json> kevra_page(const std::vector<Json>& records, const KevraQuery& query, const PageOptions& options,
                        const RecordIndex* index) {
  auto filters = build_filters(query);
  if (!filters) return filters.error();
  auto limit = positive(query, "limit", options.default_limit, 1);
  if (!limit) return limit.error();
  auto page = positive(query, "page", 1, 1);
  if (!page) return page.error();
  auto offset = positive(query, "offset", 0, 0);
  if (!offset) return offset.error();
  // A limit above the maximum is lowered without an error, and page positions are counted in the
  // lowered size.
  long long size = std::min<long long>(*limit, options.max_limit);

  auto keep = [&](const Json& r) {
    for (const auto& f : *filters)
      if (!passes(r, f)) return false;
    return true;
  };
  std::vector<const Json*> matching;
  // Index positions come sorted, so both branches collect matches in dataset order. Without that,
  // pages would change with the filter that happened to be narrowest.
  if (auto positions = index ? narrowest(*index, *filters) : std::nullopt) {
    for (uint32_t at : *positions)
      if (keep(records[at])) matching.push_back(&records[at]);
  } else {
    for (const auto& r : records)
      if (keep(r)) matching.push_back(&r);
  }
  // With offset 10, page 3 and size 25 the page begins at 10 + 2 * 25 = 60 and holds matches 60 to
  // 84. If there are 85 in total, 60 + 25 < 85 is false and next is null. A page past the end
  // gives an empty list, not an error.
  long long begin = *offset + (*page - 1) * size;
  long long total = (long long)matching.size();
  Json data = Json::array();
  for (long long i = begin; i < total && i < begin + size; ++i) data.push_back(*matching[size_t(i)]);
  bool more = begin + size < total;
  Json pagination = {{"page", *page},
                     {"next", more ? Json(*page + 1) : Json(nullptr)},
                     {"next_url", more ? Json(next_url(options, query, size, *page + 1)) : Json(nullptr)}};
  return Json{{"data", std::move(data)}, {"pagination", std::move(pagination)}};
}

Json kevra_record(const std::vector<Json>& records, const std::string& id, const RecordIndex* index) {
  auto is_it = [&](const Json& r) {
    const Json* v = kevra_field(r, "id");
    return v && equals(*v, id);
  };
  // When the index knows the field, its answer is final: an empty list means no such record, and
  // no scan follows. The scan serves calls without an index and an index built without fields.
  if (auto positions = index ? index->equal_to_any("id", {id}) : std::nullopt) {
    for (uint32_t at : *positions)
      if (is_it(records[at])) return records[at];
    return nullptr;
  }
  for (const auto& r : records)
    if (is_it(r)) return r;
  return nullptr;
}

}  // namespace standin
