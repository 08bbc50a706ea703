#pragma once
// Settings of one stand-in process: a JSON file (--config) overridden by flags.
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"

namespace standin {

// How a validation host answers a key: the first rule whose prefix starts the key wins.
struct KeyRule {
  std::string prefix;
  int status = 200;
  std::optional<Json> body;  // JSON body; absent means raw_body (or the host's default)
  std::string raw_body;      // non-JSON body, e.g. a proxy's HTML error page
};

struct Config {
  std::string config_dir;  // relative paths in the file resolve against it

  // Ports: 0 picks a free one, -1 turns a listener off. HTTPS listeners need cert and key.
  int account_port = 18321;
  int kevra_port = 18330;
  int ai_port = 18331;
  int updates_port = 18332;
  std::string tls_cert;
  std::string tls_key;

  // The account database: a kept cluster folder (empty: a temporary one), PostgreSQL's programs,
  // and where prepared clusters are kept between starts.
  std::string database_dir;
  std::string postgres_bin_dir;
  std::string database_template_dir;

  std::string dataset_path;
  std::string updates_dir;
  std::string today;  // YYYY-MM-DD the dataset's moving months are aligned to; empty = today

  std::string jwt_secret;
  std::string anon_key;
  int jwt_ttl_seconds = 3600;
  int otp_ttl_seconds = 600;
  std::vector<std::string> cors_origins;

  Json apps = Json::object();            // identifier -> application configuration
  Json currency_rates = Json::object();  // code -> units per EUR (number or text)
  std::string rates_date;
  Json country_aliases = Json::object();  // raw name -> canonical name
  Json continents = Json::object();       // canonical name -> continent
  Json salts = Json::array();             // rows of salt_table

  int kevra_default_limit = 25;
  int kevra_max_limit = 200;
  std::string kevra_next_url_base;  // empty = the KEVRA listener's own URL
  std::vector<KeyRule> kevra_keys;
  std::vector<KeyRule> ai_keys;

  std::string update_download_base;  // empty = the update listener's own URL

  bool print_anon_key = false;
  bool prepare_database = false;  // make the prepared database cluster, then exit
  bool quiet = false;
};

Result<Config> load_config(int argc, char** argv);
std::string usage_text();

}  // namespace standin
