/*
 * Builds the process settings in layers: the defaults in Config, then a JSON document, then the
 * command-line flags. load_config drives this in two passes over the arguments, one for --config
 * and one for everything else, and ends by checking the JWT secret and the anon key against each
 * other. JSON documents, whether read from a file or built in, go through apply_json, which turns
 * exceptions from wrongly typed values into errors. Failures come back as "config" errors with a
 * message for the user.
 */
#include "core/config.h"

#include <fstream>
#include <sstream>

#include "auth/jwt.h"
#include "database_sql.h"
#include "demo_config.h"

namespace standin {
namespace {

Error config_error(std::string message) { return make_error(2, "config", std::move(message)); }

// Joins a relative path to the folder: "certs/a.pem" in "/etc/standin" becomes
// "/etc/standin/certs/a.pem". Absolute and empty paths pass through, so an unset path stays unset.
// Paths given as flags do not come through here and keep their text as typed.
std::string resolve(const std::string& dir, const std::string& path) {
  if (path.empty() || path.front() == '/' || dir.empty()) return path;
  return dir + "/" + path;
}

Result<Json> read_json_file(const std::string& path) {
  std::ifstream in(path);
  if (!in) return config_error("cannot read " + path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  auto parsed = parse_json(buffer.str());
  if (!parsed) return config_error(path + " is not valid JSON");
  return *parsed;
}

// The order of the list is kept because the first matching prefix wins. Anything but a list gives
// no rules, and an entry that is not an object makes value() throw, which apply_json reports.
std::vector<KeyRule> key_rules(const Json& list) {
  std::vector<KeyRule> rules;
  if (!list.is_array()) return rules;
  for (const auto& item : list) {
    KeyRule rule;
    rule.prefix = json_text(item, "prefix");
    rule.status = item.value("status", 200);
    if (item.contains("body")) rule.body = item["body"];
    rule.raw_body = json_text(item, "raw_body");
    rules.push_back(std::move(rule));
  }
  return rules;
}

// An integer is taken as the port, and null or "off" gives -1. A missing key or any other value,
// such as the text "8080", keeps the fallback. The key is checked first because operator[] on a
// const Json must not be used with a missing one.
int port_value(const Json& j, const char* key, int fallback) {
  if (!j.contains(key)) return fallback;
  const Json& v = j[key];
  if (v.is_number_integer()) return v.get<int>();
  if (v.is_null() || (v.is_string() && v.get<std::string>() == "off")) return -1;
  return fallback;
}

Status apply_values(Config& c, const Json& j, const std::string& dir);

// Settings from a JSON document; relative paths in it resolve against `dir`.
Status apply_json(Config& c, const Json& j, const std::string& dir, const std::string& origin) {
  if (!j.is_object()) return config_error(origin + " must hold a JSON object");
  // value() throws when a key holds the wrong type, for example the text "60" for jwt_ttl_seconds.
  // The origin in the message tells which document was at fault.
  try {
    return apply_values(c, j, dir);
  } catch (const nlohmann::json::exception& e) {
    return config_error(origin + ": " + e.what());
  }
}

Status apply_file(Config& c, const std::string& path) {
  auto file = read_json_file(path);
  if (!file) return file.error();
  auto slash = path.rfind('/');
  // The folder part is the base for relative paths: "conf/dev.json" gives "conf", and a bare
  // "dev.json" gives ".".
  return apply_json(c, *file, slash == std::string::npos ? "." : path.substr(0, slash), path);
}

// Each setting falls back to the value already in c, so an omitted key changes nothing and a
// second --config file layers over the first. Lists and maps such as salts, apps or the key rules
// are replaced whole, not merged.
Status apply_values(Config& c, const Json& j, const std::string& dir) {
  c.config_dir = dir;
  const Json ports = j.value("ports", Json::object());
  c.account_port = port_value(ports, "account", c.account_port);
  c.kevra_port = port_value(ports, "kevra", c.kevra_port);
  c.ai_port = port_value(ports, "ai", c.ai_port);
  c.updates_port = port_value(ports, "updates", c.updates_port);
  if (j.contains("tls_cert")) c.tls_cert = resolve(c.config_dir, json_text(j, "tls_cert"));
  if (j.contains("tls_key")) c.tls_key = resolve(c.config_dir, json_text(j, "tls_key"));
  if (j.contains("dataset")) c.dataset_path = resolve(c.config_dir, json_text(j, "dataset"));
  if (j.contains("updates_dir")) c.updates_dir = resolve(c.config_dir, json_text(j, "updates_dir"));

  const Json auth = j.value("auth", Json::object());
  c.jwt_secret = json_text(auth, "jwt_secret", c.jwt_secret);
  c.anon_key = json_text(auth, "anon_key", c.anon_key);
  c.jwt_ttl_seconds = auth.value("jwt_ttl_seconds", c.jwt_ttl_seconds);
  c.otp_ttl_seconds = auth.value("otp_ttl_seconds", c.otp_ttl_seconds);
  if (j.contains("cors_origins") && j["cors_origins"].is_array())
    c.cors_origins = j["cors_origins"].get<std::vector<std::string>>();

  if (j.contains("apps")) c.apps = j["apps"];
  if (j.contains("salts")) c.salts = j["salts"];
  const Json currency = j.value("currency", Json::object());
  if (currency.contains("rates")) c.currency_rates = currency["rates"];
  c.rates_date = json_text(currency, "date", c.rates_date);
  const Json geo = j.value("geo", Json::object());
  if (geo.contains("country_aliases")) c.country_aliases = geo["country_aliases"];
  if (geo.contains("continents")) c.continents = geo["continents"];

  const Json kevra = j.value("kevra", Json::object());
  c.kevra_default_limit = kevra.value("default_limit", c.kevra_default_limit);
  c.kevra_max_limit = kevra.value("max_limit", c.kevra_max_limit);
  c.kevra_next_url_base = json_text(kevra, "next_url_base", c.kevra_next_url_base);
  if (kevra.contains("keys")) c.kevra_keys = key_rules(kevra["keys"]);
  const Json ai = j.value("ai", Json::object());
  if (ai.contains("keys")) c.ai_keys = key_rules(ai["keys"]);
  const Json updates = j.value("updates", Json::object());
  c.update_download_base = json_text(updates, "download_base", c.update_download_base);
  return ok_status();
}

// The count of characters used must equal the length, so "80x" is refused although stoi reads 80
// from it. Text without a number, or one too large for int, makes stoi throw and ends in the same
// error.
Result<int> parse_port(const std::string& flag, const std::string& text) {
  if (text == "off") return -1;
  try {
    size_t used = 0;
    int v = std::stoi(text, &used);
    if (used == text.size() && v >= 0 && v <= 65535) return v;
  } catch (...) {
  }
  return config_error(flag + " expects a port number, 0 or off");
}

}  // namespace

std::string usage_text() {
  return "usage: standin [--config FILE] [--dataset FILE] [--port N] [--kevra-port N]\n"
         "               [--ai-port N] [--updates-port N] [--tls-cert PEM --tls-key PEM]\n"
         "               [--updates-dir DIR] [--today YYYY-MM-DD] [--quiet] [--print-anon-key]\n"
         "               [--database-dir DIR] [--postgres-bin DIR] [--prepare-database]\n"
         "Ports: 0 picks a free port, off disables the listener.\n";
}

Result<Config> load_config(int argc, char** argv) {
  Config c;
  c.postgres_bin_dir = db::kPostgresBinDir;
  c.database_template_dir = db::kDatabaseTemplateDir;
  std::vector<std::string> args(argv + 1, argv + argc);
  // The config file first, so flags win wherever they appear. Without one, the demo
  // configuration built into the binary applies, its paths resolved in the source tree.
  bool have_file = false;
  // A --config in last place has no value and is passed over here; the second pass then reports
  // it.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--config") {
      auto applied = apply_file(c, args[i + 1]);
      if (!applied) return applied.error();
      have_file = true;
    }
  }
  if (!have_file) {
    auto demo = parse_json(kDemoConfigJson);
    if (!demo) return config_error("the built-in demo configuration is not valid JSON");
    auto applied = apply_json(c, *demo, kDemoConfigDir, "built-in demo configuration");
    if (!applied) return applied.error();
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not read it again as an option.
    auto value = [&]() -> Result<std::string> {
      if (i + 1 >= args.size()) return config_error(a + " needs a value");
      return args[++i];
    };
    if (a == "--print-anon-key") {
      c.print_anon_key = true;
      continue;
    }
    if (a == "--quiet") {
      c.quiet = true;
      continue;
    }
    if (a == "--prepare-database") {
      c.prepare_database = true;
      continue;
    }
    if (a == "--help" || a == "-h") return config_error(usage_text());
    // Every option from here on takes a value. Flags without one must be handled above, or
    // "--quiet --port 0" would swallow "--port" as the value of --quiet.
    auto v = value();
    if (!v) return v.error();
    // Already applied in the first pass; only its value had to be stepped over.
    if (a == "--config") continue;
    if (a == "--dataset") {
      c.dataset_path = *v;
      continue;
    }
    if (a == "--updates-dir") {
      c.updates_dir = *v;
      continue;
    }
    if (a == "--tls-cert") {
      c.tls_cert = *v;
      continue;
    }
    if (a == "--tls-key") {
      c.tls_key = *v;
      continue;
    }
    if (a == "--database-dir") {
      c.database_dir = *v;
      continue;
    }
    if (a == "--postgres-bin") {
      c.postgres_bin_dir = *v;
      continue;
    }
    if (a == "--today") {
      c.today = *v;
      continue;
    }
    if (a == "--jwt-secret") {
      c.jwt_secret = *v;
      // A key from the configuration was signed with the former secret, so it is dropped and
      // derived again below from the new one.
      c.anon_key.clear();
      continue;
    }
    // Picks the setting that a port flag writes to; a null pointer means no known option matched.
    int* port = a == "--port"           ? &c.account_port
                : a == "--kevra-port"   ? &c.kevra_port
                : a == "--ai-port"      ? &c.ai_port
                : a == "--updates-port" ? &c.updates_port
                                        : nullptr;
    if (!port) return config_error("unknown option " + a + "\n" + usage_text());
    auto p = parse_port(a, *v);
    if (!p) return p.error();
    *port = *p;
  }
  // Checked after all layers are in, so the rule covers a secret from the JSON document as well as
  // one from a flag.
  if (c.jwt_secret.size() < 32)
    return config_error("the JWT secret (auth.jwt_secret) must have at least 32 characters");
  if (c.anon_key.empty()) c.anon_key = derive_anon_key(c.jwt_secret);
  // A configured anon key that does not belong to the final secret stops the start here, before
  // any client gets to use it.
  auto check = verify_jwt(c.anon_key, c.jwt_secret, 0);
  if (check.fault != JwtFault::None || json_text(check.claims, "role") != "anon")
    return config_error("auth.anon_key is not a JWT of role anon signed with auth.jwt_secret");
  if (c.cors_origins.empty()) c.cors_origins = {"app://localhost"};
  return c;
}

}  // namespace standin
