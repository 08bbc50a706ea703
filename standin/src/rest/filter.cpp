/*
 * Checks a parsed filter tree against a table once, then tests it on rows. compile_filter resolves
 * column names and turns literals into typed values, so errors in the request surface before a row
 * is read. evaluate then walks the compiled tree for a row and gives true, false or unknown.
 * filter_matches reduces that to a plain answer only at the root, because an unknown must stay
 * unknown through a negation. The compiled tree keeps column pointers from the TableDef, which
 * must outlive it.
 */
#include "rest/filter.h"

#include "rest/values.h"
#include "util/encoding.h"

namespace standin {
namespace {

using Tri = std::optional<bool>;

Tri evaluate(const CompiledFilter& f, const Json& row);

Tri evaluate_leaf(const CompiledFilter& f, const Json& row) {
  // A missing column reads as null; operator[] on a const Json needs the key to be present.
  const Json& v = row.contains(f.column->name) ? row[f.column->name] : Json();
  if (f.op == "is") {
    const std::string& what = f.pattern;
    if (what == "null") return v.is_null();
    if (what == "not_null") return !v.is_null();
    if (what == "unknown") return v.is_null();
    // For true and false a null gives false, not unknown, so "not.is.true" holds on a null.
    if (!v.is_boolean()) return false;
    return v.get<bool>() == (what == "true");
  }
  if (v.is_null()) return std::nullopt;
  ColumnType type = f.column->type;
  if (f.op == "in") {
    bool any_null = false;
    for (const auto& candidate : f.values) {
      if (candidate.is_null()) {
        any_null = true;
        continue;
      }
      if (compare_values(type, v, candidate) == 0) return true;
    }
    // With 2 against (1,null) nothing is equal but the null might be, so the answer is unknown and
    // "not.in" does not match either.
    return any_null ? Tri() : Tri(false);
  }
  if (f.op == "like" || f.op == "ilike") {
    std::string text = v.is_string() ? v.get<std::string>() : value_text(v);
    return like_match(text, f.pattern, f.op == "ilike");
  }
  int c = compare_values(type, v, f.value);
  if (f.op == "eq") return c == 0;
  if (f.op == "neq") return c != 0;
  if (f.op == "gt") return c > 0;
  if (f.op == "gte") return c >= 0;
  if (f.op == "lt") return c < 0;
  return c <= 0;  // lte
}

Tri evaluate(const CompiledFilter& f, const Json& row) {
  Tri result;
  if (f.kind == FilterNode::Kind::Leaf) {
    result = evaluate_leaf(f, row);
  } else {
    bool is_and = f.kind == FilterNode::Kind::And;
    bool unknown = false;
    // And starts true and stops at the first false; Or starts false and stops at the first true.
    // An unknown child counts only when no child decides: true, unknown, false gives false under
    // And, while false, unknown gives unknown under Or. An And with no children and no negation
    // matches every row.
    result = is_and;
    for (const auto& child : f.children) {
      Tri r = evaluate(child, row);
      if (!r) {
        unknown = true;
      } else if (*r != is_and) {
        result = !is_and;
        unknown = false;
        break;
      }
    }
    if (unknown) result = std::nullopt;
  }
  if (f.negate && result) result = !*result;
  return result;
}

}  // namespace

Error unknown_column(const TableDef& table, const std::string& column) {
  return make_error(400, "42703", "column " + table.name + "." + column + " does not exist");
}

Result<CompiledFilter> compile_filter(const TableDef& table, const FilterNode& node) {
  CompiledFilter out;
  out.kind = node.kind;
  out.negate = node.negate;
  if (node.kind != FilterNode::Kind::Leaf) {
    for (const auto& child : node.children) {
      auto c = compile_filter(table, child);
      if (!c) return c.error();
      out.children.push_back(std::move(*c));
    }
    return out;
  }
  const Condition& cond = node.leaf;
  out.column = table.column(cond.column);
  if (!out.column) return unknown_column(table, cond.column);
  out.op = cond.op;
  if (cond.op == "is") {
    out.pattern = cond.value;
  } else if (cond.op == "like" || cond.op == "ilike") {
    out.pattern = cond.value;
  } else if (cond.op == "in") {
    for (const auto& item : cond.list) {
      if (to_lower(item) == "null") {
        out.values.push_back(nullptr);
        continue;
      }
      auto v = coerce_literal(*out.column, item);
      if (!v) return v.error();
      out.values.push_back(std::move(*v));
    }
  } else {
    auto v = coerce_literal(*out.column, cond.value);
    if (!v) return v.error();
    out.value = std::move(*v);
  }
  return out;
}

bool filter_matches(const CompiledFilter& filter, const Json& row) {
  Tri r = evaluate(filter, row);
  return r.has_value() && *r;
}

// A % first takes nothing; on a mismatch the match resumes just after the last % with one more
// character given to it. "abcb" with "%b" matches the b at index 1, finds text left over, and goes
// back until it matches the last b.
bool like_match(const std::string& text, const std::string& pattern, bool case_insensitive) {
  std::string t = case_insensitive ? to_lower(text) : text;
  std::string p = case_insensitive ? to_lower(pattern) : pattern;
  // Iterative wildcard match with backtracking to the last %.
  size_t ti = 0, pi = 0, star = std::string::npos, mark = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '_' || p[pi] == t[ti])) {
      ++ti;
      ++pi;
    } else if (pi < p.size() && (p[pi] == '%' || p[pi] == '*')) {
      star = pi++;
      mark = ti;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ti = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && (p[pi] == '%' || p[pi] == '*')) ++pi;
  return pi == p.size();
}

}  // namespace standin
