/*
 * Brings request values into the JSON form a column stores, and compares and prints values in that
 * form. coerce_input keeps JSON values that already fit and passes the other scalars on as text to
 * coerce_literal, so body values and filter literals go through the same parsing and normalising.
 * compare_values relies on that: two spellings of one value must have been reduced to one form
 * before they meet. Input that does not fit comes back as a 400 error with code 22P02, and no
 * state is kept between calls.
 */
#include "rest/values.h"

#include <cctype>

#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

Error invalid_syntax(ColumnType type, const std::string& text) {
  return make_error(400, "22P02", "invalid input syntax for type " + type_name(type) + ": \"" + text + "\"");
}

// Case and surrounding blanks are ignored. nullopt means the word is not in either list, which the
// caller turns into a syntax error.
std::optional<bool> read_bool(const std::string& raw) {
  std::string t = to_lower(trim(raw));
  if (t == "true" || t == "t" || t == "yes" || t == "y" || t == "on" || t == "1") return true;
  if (t == "false" || t == "f" || t == "no" || t == "n" || t == "off" || t == "0") return false;
  return std::nullopt;
}

// Postgres array literal {a,b,"c d"}; only the one-dimensional text form.
std::optional<Json> read_text_array(const std::string& raw) {
  std::string t = trim(raw);
  if (t.size() < 2 || t.front() != '{' || t.back() != '}') return std::nullopt;
  Json out = Json::array();
  std::string item;
  // quoted is true between quotes; was_quoted marks an item that had quotes, whose blanks must be
  // kept; any tells {} (no items) from {""} (one empty item).
  bool quoted = false, any = false, was_quoted = false;
  // Both braces are skipped. {a,"b, c"} gives a and then "b, c", since a comma inside quotes is
  // ordinary text.
  for (size_t i = 1; i + 1 < t.size(); ++i) {
    char c = t[i];
    if (quoted) {
      // The bound stops a backslash from taking the closing brace as its escaped character.
      if (c == '\\' && i + 2 < t.size())
        item += t[++i];
      else if (c == '"')
        quoted = false;
      else
        item += c;
    } else if (c == '"') {
      quoted = was_quoted = any = true;
    } else if (c == ',') {
      out.push_back(was_quoted ? item : trim(item));
      item.clear();
      was_quoted = false;
    } else {
      item += c;
      any = true;
    }
  }
  if (quoted) return std::nullopt;
  // The last item has no comma after it to push it, so it is added here.
  if (any || !out.empty()) out.push_back(was_quoted ? item : trim(item));
  return out;
}

}  // namespace

bool is_uuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The cast matters because isxdigit is undefined for negative char values.
    if (dash ? s[i] != '-' : !std::isxdigit((unsigned char)s[i])) return false;
  }
  return true;
}

Result<Json> coerce_literal(const ColumnDef& column, const std::string& text) {
  switch (column.type) {
    case ColumnType::Text: return Json(text);
    case ColumnType::Uuid:
      if (!is_uuid(text)) return invalid_syntax(column.type, text);
      // Lowercased because UUIDs are compared as plain strings, where case would make equal ids
      // differ.
      return Json(to_lower(text));
    case ColumnType::Boolean: {
      auto b = read_bool(text);
      if (!b) return invalid_syntax(column.type, text);
      return Json(*b);
    }
    case ColumnType::Timestamptz: {
      auto us = parse_timestamptz(trim(text));
      if (!us) return invalid_syntax(column.type, text);
      return Json(format_timestamptz(*us));
    }
    case ColumnType::Integer: {
      try {
        size_t used = 0;
        long long v = std::stoll(text, &used);
        // stoll stops at the first non-digit, so "12abc" uses 2 of 5 characters and is refused. No
        // digits at all, or a value out of range, throws and ends in the same error.
        if (used == text.size()) return Json(v);
      } catch (...) {
      }
      return make_error(400, "22P02", "invalid input syntax for type bigint: \"" + text + "\"");
    }
    case ColumnType::TextArray: {
      auto arr = read_text_array(text);
      if (!arr) return make_error(400, "22P02", "malformed array literal: \"" + text + "\"");
      return *arr;
    }
    case ColumnType::Jsonb: {
      auto parsed = parse_json(text);
      if (!parsed) return make_error(400, "22P02", "invalid input syntax for type json");
      return *parsed;
    }
  }
  return Json(text);
}

// Null passes for every column type; whether the column may hold it is not decided here.
Result<Json> coerce_input(const ColumnDef& column, const Json& value) {
  if (value.is_null()) return Json(nullptr);
  switch (column.type) {
    // Kept as it is: a JSON string in the body stays a string and is not parsed again as JSON
    // text.
    case ColumnType::Jsonb: return value;
    case ColumnType::TextArray: {
      if (value.is_string()) return coerce_literal(column, value.get<std::string>());
      if (!value.is_array()) return make_error(400, "22P02", "malformed array literal: \"" + value.dump() + "\"");
      Json out = Json::array();
      for (const auto& item : value) {
        if (item.is_array() || item.is_object())
          return make_error(400, "22P02", "malformed array literal: \"" + value.dump() + "\"");
        // Elements are stored as text, so [1, true, "x"] becomes ["1", "true", "x"].
        out.push_back(item.is_string() ? item.get<std::string>() : item.dump());
      }
      return out;
    }
    case ColumnType::Boolean:
      if (value.is_boolean()) return value;
      break;
    case ColumnType::Integer:
      // A number such as 1.0 is not an integer to the JSON library; it goes on as the text "1.0"
      // and is refused there, while the string "12" is accepted.
      if (value.is_number_integer()) return value;
      break;
    default: break;
  }
  if (value.is_object() || value.is_array()) return invalid_syntax(column.type, value.dump());
  std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  return coerce_literal(column, text);
}

// Returns -1, 0 or 1. Timestamps must be JSON strings, as get throws on another type, and are
// compared as instants rather than as text.
int compare_values(ColumnType type, const Json& a, const Json& b) {
  auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (type) {
    case ColumnType::Timestamptz: {
      auto x = parse_timestamptz(a.get<std::string>());
      auto y = parse_timestamptz(b.get<std::string>());
      if (x && y) return sign(*x, *y);
      break;
    }
    case ColumnType::Boolean:
      if (a.is_boolean() && b.is_boolean()) return sign(a.get<bool>(), b.get<bool>());
      break;
    case ColumnType::Integer:
      if (a.is_number() && b.is_number()) return sign(a.get<double>(), b.get<double>());
      break;
    default:
      if (a.is_string() && b.is_string()) return sign(a.get<std::string>(), b.get<std::string>());
      break;
  }
  // Arrays, JSON documents and mismatched types are ordered by their serialised text, so [10]
  // comes before [9].
  return sign(a.dump(), b.dump());
}

// Array items are joined without quotes or escapes, so ["a,b"] and ["a","b"] both print as {a,b}.
// The result is for reading, not for parsing back.
std::string value_text(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_string()) return value.get<std::string>();
  if (value.is_array()) {
    std::string out = "{";
    for (size_t i = 0; i < value.size(); ++i) {
      if (i) out += ",";
      out += value[i].is_string() ? value[i].get<std::string>() : value[i].dump();
    }
    return out + "}";
  }
  return value.dump();
}

}  // namespace standin
