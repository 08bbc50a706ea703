#pragma once
// Everything one stand-in process holds. The account state (users, sessions, tables) lives in
// its PostgreSQL database, reached through `db`; `mu` guards the settings that the test control
// changes while it runs. The dataset is read-only once loaded; the log, switches, mailbox and
// update-feed mode carry their own locks so that a delayed or hanging request never holds a
// lock while it waits.
#include <memory>
#include <mutex>
#include <string>

#include "control/mailbox.h"
#include "core/config.h"
#include "db/pool.h"
#include "db/server.h"
#include "http/request_log.h"
#include "http/switches.h"
#include "kevra/dataset.h"
#include "rest/schema_cache.h"
#include "updates/feed_mode.h"

namespace standin {

struct App {
  Config config;
  std::mutex mu;
  std::unique_ptr<db::Server> db_server;
  std::unique_ptr<db::Pool> db;
  SchemaCache schema;
  Dataset dataset;

  Mailbox mail;
  RequestLog log;
  Switches switches;
  FeedMode feed_mode;

  // Base URLs of the listeners once bound, e.g. http://127.0.0.1:18321.
  std::string account_url, kevra_url, ai_url, updates_url;
};

// Starts the account database (a private PostgreSQL server), reads what the REST interface
// exposes and adds the configured salts. Fails with one line saying why.
Status open_account_database(App& app);

// Puts the account state back to what the configuration describes: no users, the configured
// salts, nothing else.
Status reset_account_state(App& app);

}  // namespace standin
