// Functions that answer from the stand-in's configuration: application configuration, currency
// rates and the country and continent mappings.
#include <mutex>

#include "functions/functions_router.h"
#include "http/exchange.h"
#include "util/encoding.h"
#include "util/time.h"

namespace standin {
namespace {

// Accepts a JSON number or a text that strtod consumes to its end: "1.08" gives 1.08, "1.08x"
// gives nothing. The empty text needs its own test, because there the end pointer also equals the
// end of the string.
std::optional<double> rate_number(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (!s.empty() && end == s.c_str() + s.size()) return d;
  }
  return std::nullopt;
}

// Looks a name up case-insensitively among a mapping's keys.
const Json* lookup(const Json& mapping, const std::string& name) {
  // Both sides are trimmed and lowercased, so " france " finds "France"; the first matching key
  // wins. The result points into the mapping, so callers keep app.mu locked while they use it.
  std::string wanted = to_lower(trim(name));
  for (const auto& [k, v] : mapping.items())
    if (to_lower(trim(k)) == wanted) return &v;
  return nullptr;
}

// Tries an alias first, then the continents' own spelling of the name, and otherwise returns the
// input trimmed. An unknown country is thus no error.
std::string canonical_country(const App& app, const std::string& raw) {
  const Json* alias = lookup(app.config.country_aliases, raw);
  if (alias && alias->is_string()) return alias->get<std::string>();
  const std::string name = trim(raw);
  if (lookup(app.config.continents, name))
    for (const auto& [k, v] : app.config.continents.items())
      if (to_lower(k) == to_lower(name)) return k;
  return name;
}

// Only a missing or non-array list is an error. Entries that are not texts are skipped, so
// ["France", 3] gives one name, and [] gives an empty list.
Result<std::vector<std::string>> country_list(const Json& body) {
  if (!body.contains("countries") || !body["countries"].is_array())
    return make_error(400, "bad_request", "countries must be a list of names");
  std::vector<std::string> names;
  for (const auto& c : body["countries"])
    if (c.is_string()) names.push_back(c.get<std::string>());
  return names;
}

}  // namespace

void fetch_app_config(App& app, const Caller&, const Json& body, httplib::Response& res) {
  std::string id = json_text(body, "appIdentifier");
  if (id.empty()) return send_function_error(res, 400, "appIdentifier is required");
  // Held until the answer is sent, which is built straight from the shared configuration.
  std::lock_guard lock(app.mu);
  if (!app.config.apps.contains(id)) return send_function_error(res, 404, "App not found");
  send_json(res, 200, app.config.apps[id]);
}

void convert_currencies(App& app, const Caller&, const Json& body, httplib::Response& res) {
  std::string base = to_lower(json_text(body, "base", "EUR"));
  // The cast matters: toupper is undefined for the negative values that bytes above 127 can have
  // as plain char.
  for (auto& c : base) c = char(std::toupper((unsigned char)c));
  if (body.contains("currencies") && !body["currencies"].is_array())
    return send_function_error(res, 400, "currencies must be a list of codes");
  std::lock_guard lock(app.mu);
  const Json& rates = app.config.currency_rates;
  // Rates are units per euro, so EUR itself needs no configured entry to be the base. With USD at
  // 1.10 and GBP at 0.88, base USD gives GBP 0.88 / 1.10 = 0.8.
  double base_per_eur = 1.0;
  if (base != "EUR") {
    const Json* r = lookup(rates, base);
    auto n = r ? rate_number(*r) : std::nullopt;
    // The base rate is the divisor below, so zero and negative rates are refused along with
    // missing or unreadable ones.
    if (!n || *n <= 0) return send_function_error(res, 400, "Unsupported base currency " + base);
    base_per_eur = *n;
  }
  std::vector<std::string> wanted;
  if (body.contains("currencies")) {
    for (const auto& c : body["currencies"])
      if (c.is_string()) wanted.push_back(c.get<std::string>());
  } else {
    for (const auto& [k, v] : rates.items()) wanted.push_back(k);
  }
  Json out = Json::object();
  for (const auto& code : wanted) {
    const Json* r = lookup(rates, code);
    // An unknown code is left out of the answer instead of failing the whole request.
    if (!r) continue;
    std::string key = to_lower(code);
    for (auto& c : key) c = char(std::toupper((unsigned char)c));
    // Rates against EUR go out exactly as configured (numbers or numeric texts).
    if (base == "EUR")
      out[key] = *r;
    else if (auto n = rate_number(*r))
      out[key] = *n / base_per_eur;
  }
  std::string date = app.config.rates_date.empty() ? local_today() : app.config.rates_date;
  send_json(res, 200, Json{{"base", base}, {"date", date}, {"rates", out}});
}

void collapse_countries(App& app, const Caller&, const Json& body, httplib::Response& res) {
  auto names = country_list(body);
  if (!names) return send_function_error(res, 400, names.error().message);
  std::lock_guard lock(app.mu);
  Json out = Json::object();
  // Keyed by the name exactly as sent, so the caller can match answers to its input; a repeated
  // name yields one entry.
  for (const auto& raw : *names) out[raw] = canonical_country(app, raw);
  send_json(res, 200, out);
}

void collapse_continents(App& app, const Caller&, const Json& body, httplib::Response& res) {
  auto names = country_list(body);
  if (!names) return send_function_error(res, 400, names.error().message);
  std::lock_guard lock(app.mu);
  Json out = Json::object();
  for (const auto& raw : *names) {
    // Aliases are resolved first, so an alias finds its country's continent. A name without one is
    // left out, whereas collapse_countries answers for every name.
    const Json* continent = lookup(app.config.continents, canonical_country(app, raw));
    if (continent && continent->is_string()) out[raw] = *continent;
  }
  send_json(res, 200, out);
}

}  // namespace standin
