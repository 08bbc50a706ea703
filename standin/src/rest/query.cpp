/*
 * Turns the query parameters of a request into a Query: selected columns, order, limits and a
 * filter tree. parse_query hands each parameter to its parser by key, and keys without a meaning
 * of their own are read as column filters. The nested forms, embedded selects and logic trees, are
 * cut with split_top_level and parsed again on the part inside their parentheses. Only syntax is
 * tested here; compile_filter looks up the filter columns and types the literals. The first error
 * ends the parse, with status 400 and the precise reason in the details.
 */
#include "rest/query.h"

#include <cctype>

#include "util/encoding.h"

namespace standin {
namespace {

// The failing text goes in the message and the reason in details; callers that wrap an inner parse
// error pass on its details, so the "failed to parse" prefix is not nested.
Error parse_error(const std::string& what, const std::string& text, const std::string& details) {
  return make_error(400, "PGRST100", "\"failed to parse " + what + " (" + text + ")\"", details);
}

// isalnum is undefined for negative values, which a plain char can hold for bytes above 127, hence
// the cast.
bool is_name_char(char c) { return std::isalnum((unsigned char)c) || c == '_' || c == '-'; }

// Splits at commas that are outside parentheses and double quotes.
Result<std::vector<std::string>> split_top_level(const std::string& text) {
  // Text like a,b(c,d) gives a and b(c,d). Quotes and backslashes stay in the parts for unquote to
  // remove, and empty text gives one empty part, not none.
  std::vector<std::string> parts;
  std::string current;
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      // An escaped quote must not end the quoted stretch, so the backslash and its character are
      // taken together.
      if (c == '\\' && i + 1 < text.size()) {
        current += c;
        current += text[++i];
        continue;
      }
      if (c == '"') quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return make_error(400, "PGRST100", "unbalanced parenthesis");
    } else if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (quoted || depth != 0) return make_error(400, "PGRST100", "unbalanced quotes or parenthesis");
  parts.push_back(current);
  return parts;
}

std::string unquote(const std::string& raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return raw;
  std::string out;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    // The bound keeps a backslash just before the closing quote as a plain character.
    if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
    out += raw[i];
  }
  return out;
}

// evaluate_leaf treats an operator it does not recognise as lte, so a name added here needs a
// branch there.
bool known_operator(const std::string& op) {
  static const char* ops[] = {"eq", "neq", "gt", "gte", "lt", "lte", "like", "ilike", "is", "in"};
  for (const char* o : ops)
    if (op == o) return true;
  return false;
}

// "op.value" or "not.op.value" for one column.
Result<FilterNode> parse_operation(const std::string& column, const std::string& text, const std::string& what) {
  FilterNode node;
  node.kind = FilterNode::Kind::Leaf;
  node.leaf.column = column;
  std::string rest = text;
  if (rest.rfind("not.", 0) == 0) {
    node.negate = true;
    rest = rest.substr(4);
  }
  // Only the first dot separates, so eq.1.5 has the operator eq and the value 1.5.
  size_t dot = rest.find('.');
  if (dot == std::string::npos) return parse_error(what, text, "expecting an operator followed by \".\"");
  node.leaf.op = rest.substr(0, dot);
  std::string value = rest.substr(dot + 1);
  if (!known_operator(node.leaf.op)) return parse_error(what, text, "unknown operator \"" + node.leaf.op + "\"");
  if (node.leaf.op == "in") {
    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
      return parse_error(what, text, "expecting a list in parentheses");
    std::string inner = value.substr(1, value.size() - 2);
    // in.() leaves the list empty, which equals no value; splitting the empty text would add one
    // empty item instead.
    if (!inner.empty()) {
      auto items = split_top_level(inner);
      if (!items) return parse_error(what, text, items.error().message);
      for (auto& item : *items) node.leaf.list.push_back(unquote(item));
    }
  } else if (node.leaf.op == "is") {
    std::string v = to_lower(value);
    if (v != "null" && v != "not_null" && v != "true" && v != "false" && v != "unknown")
      return parse_error(what, text, "expecting null, not_null, true, false or unknown");
    // Stored in lower case because evaluate_leaf compares these words exactly.
    node.leaf.value = v;
  } else {
    node.leaf.value = unquote(value);
  }
  return node;
}

Result<SelectItem> parse_select_item(const std::string& raw, const std::string& whole) {
  std::string text = raw;
  SelectItem item;
  if (text == "*") {
    item.star = true;
    return item;
  }
  if (text.empty()) return parse_error("select parameter", whole, "empty select item");
  size_t paren = text.find('(');
  std::string head = paren == std::string::npos ? text : text.substr(0, paren);
  size_t colon = head.find(':');
  // A single colon ends an alias, a double one starts a cast: total:price::text gives the alias
  // total and the name price, while price::text has no alias. The cast type is dropped.
  if (colon != std::string::npos && (colon + 1 >= head.size() || head[colon + 1] != ':')) {
    item.alias = head.substr(0, colon);
    head = head.substr(colon + 1);
  }
  size_t cast = head.find("::");
  if (cast != std::string::npos) head = head.substr(0, cast);
  size_t bang = head.find('!');
  item.name = head.substr(0, bang);
  // Each ! adds a modifier: for a!b!inner(id) the hint becomes b and inner is set. left is
  // accepted and changes nothing; of several hints the last one stays.
  while (bang != std::string::npos) {
    size_t next = head.find('!', bang + 1);
    std::string hint = head.substr(bang + 1, next == std::string::npos ? next : next - bang - 1);
    if (hint == "inner")
      item.inner = true;
    else if (hint != "left")
      item.hint = hint;
    bang = next;
  }
  item.name = unquote(item.name);
  if (item.name.empty()) return parse_error("select parameter", whole, "missing name");
  for (char c : item.name)
    if (!is_name_char(c) && c != ' ')
      return parse_error("select parameter", whole, "unexpected \"" + std::string(1, c) + "\"");
  if (paren != std::string::npos) {
    if (text.back() != ')') return parse_error("select parameter", whole, "expecting \")\"");
    item.embed = true;
    // a(id,b(c)) passes id,b(c) back to parse_select, so embeds nest; a() passes empty text and
    // yields a star.
    auto children = parse_select(text.substr(paren + 1, text.size() - paren - 2));
    if (!children) return parse_error("select parameter", whole, children.error().details);
    item.children = std::move(*children);
  } else if (item.inner || !item.hint.empty()) {
    // Join modifiers mean something only for an embed, so a name with !inner and no parentheses is
    // refused.
    return parse_error("select parameter", whole, "expecting \"(\"");
  }
  return item;
}

Result<long long> parse_count(const std::string& name, const std::string& text) {
  try {
    size_t used = 0;
    long long v = std::stoll(text, &used);
    // stoll stops at the first character that is no digit, so 10x has used 2 of 3 and is refused.
    // Text with no number, or one out of range, throws and ends in the same error.
    if (used == text.size() && v >= 0) return v;
  } catch (...) {
  }
  return parse_error(name + " parameter", text, "expecting a non-negative integer");
}

}  // namespace

Result<std::vector<SelectItem>> parse_select(const std::string& text) {
  std::vector<SelectItem> items;
  if (text.empty()) {
    SelectItem star;
    star.star = true;
    items.push_back(star);
    return items;
  }
  auto parts = split_top_level(text);
  if (!parts) return parse_error("select parameter", text, parts.error().message);
  for (const auto& part : *parts) {
    auto item = parse_select_item(part, text);
    if (!item) return item.error();
    items.push_back(std::move(*item));
  }
  return items;
}

Result<FilterNode> parse_filter(const std::string& column, const std::string& text) {
  return parse_operation(column, text, "filter");
}

Result<FilterNode> parse_logic_tree(FilterNode::Kind kind, bool negate, const std::string& text) {
  if (text.size() < 2 || text.front() != '(' || text.back() != ')')
    return parse_error("logic tree", text, "expecting \"(\"");
  FilterNode node;
  node.kind = kind;
  node.negate = negate;
  auto parts = split_top_level(text.substr(1, text.size() - 2));
  if (!parts) return parse_error("logic tree", text, parts.error().message);
  for (const auto& raw : *parts) {
    std::string part = raw;
    bool neg = false;
    // A not. is stripped only before a nested and( or or(. For a single column the negation
    // follows the name, as in a.not.eq.1, and parse_operation takes it.
    if (part.rfind("not.", 0) == 0 && (part.rfind("not.and(", 0) == 0 || part.rfind("not.or(", 0) == 0)) {
      neg = true;
      part = part.substr(4);
    }
    if (part.rfind("and(", 0) == 0 || part.rfind("or(", 0) == 0) {
      // The substr below cuts the word but leaves its opening parenthesis, which the nested call
      // demands: or(a.eq.1,b.eq.2) passes on (a.eq.1,b.eq.2).
      bool is_and = part[0] == 'a';
      auto child =
          parse_logic_tree(is_and ? FilterNode::Kind::And : FilterNode::Kind::Or, neg, part.substr(is_and ? 3 : 2));
      if (!child) return parse_error("logic tree", text, child.error().details);
      node.children.push_back(std::move(*child));
      continue;
    }
    size_t dot = part.find('.');
    if (dot == std::string::npos || dot == 0)
      return parse_error("logic tree", text, "expecting a column followed by \".\"");
    auto leaf = parse_operation(part.substr(0, dot), part.substr(dot + 1), "logic tree");
    if (!leaf) return parse_error("logic tree", text, leaf.error().details);
    node.children.push_back(std::move(*leaf));
  }
  if (node.children.empty()) return parse_error("logic tree", text, "empty logic tree");
  return node;
}

Result<std::vector<OrderTerm>> parse_order(const std::string& text) {
  std::vector<OrderTerm> terms;
  auto parts = split_top_level(text);
  if (!parts) return parse_error("order", text, parts.error().message);
  for (const auto& part : *parts) {
    OrderTerm term;
    size_t start = 0;
    std::vector<std::string> pieces;
    while (true) {
      size_t dot = part.find('.', start);
      pieces.push_back(part.substr(start, dot == std::string::npos ? dot : dot - start));
      if (dot == std::string::npos) break;
      start = dot + 1;
    }
    term.column = pieces[0];
    if (term.column.empty()) return parse_error("order", text, "missing column");
    // Modifiers are applied from left to right, so in a.asc.desc the last one decides.
    for (size_t i = 1; i < pieces.size(); ++i) {
      const std::string& p = pieces[i];
      if (p == "asc")
        term.descending = false;
      else if (p == "desc")
        term.descending = true;
      else if (p == "nullsfirst")
        term.nulls_first = true;
      else if (p == "nullslast")
        term.nulls_first = false;
      else
        return parse_error("order", text, "unexpected \"" + p + "\"");
    }
    terms.push_back(term);
  }
  return terms;
}

Result<Query> parse_query(const QueryParams& params) {
  Query q;
  bool have_select = false;
  // A repeated select, order, limit or offset replaces the earlier one, while filters and columns
  // add up.
  for (const auto& [key, value] : params) {
    if (key == "select") {
      auto s = parse_select(value);
      if (!s) return s.error();
      q.select = std::move(*s);
      have_select = true;
    } else if (key == "order") {
      auto o = parse_order(value);
      if (!o) return o.error();
      q.order = std::move(*o);
    } else if (key == "limit") {
      auto v = parse_count("limit", value);
      if (!v) return v.error();
      q.limit = *v;
    } else if (key == "offset") {
      auto v = parse_count("offset", value);
      if (!v) return v.error();
      q.offset = *v;
    } else if (key == "columns") {
      auto parts = split_top_level(value);
      if (!parts) return parse_error("columns parameter", value, parts.error().message);
      for (auto& p : *parts) q.columns.push_back(unquote(p));
    } else if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
      bool negate = key.rfind("not.", 0) == 0;
      bool is_or = key.back() == 'r';
      auto tree = parse_logic_tree(is_or ? FilterNode::Kind::Or : FilterNode::Kind::And, negate, value);
      if (!tree) return tree.error();
      q.where.children.push_back(std::move(*tree));
    } else if (key == "on_conflict" || key == "apikey") {
      // Without this skip these would be read as filters on columns of that name.
      continue;
    } else {
      auto f = parse_filter(key, value);
      if (!f) return f.error();
      q.where.children.push_back(std::move(*f));
    }
  }
  // Empty text takes parse_select's early return with a star, so the result holds a value.
  if (!have_select) q.select = *parse_select("");
  return q;
}

}  // namespace standin
