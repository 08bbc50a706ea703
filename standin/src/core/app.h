#pragma once
// Everything one stand-in process holds. `mu` guards the account state (users, tables); the
// dataset is read-only once loaded and read without it; the log, switches, mailbox and
// update-feed mode carry their own locks so that a delayed or hanging request never holds `mu`
// while it waits.
#include <mutex>
#include <string>

#include "auth/users.h"
#include "control/mailbox.h"
#include "core/config.h"
#include "http/request_log.h"
#include "http/switches.h"
#include "kevra/dataset.h"
#include "rest/database.h"
#include "updates/feed_mode.h"

namespace standin {

struct App {
  Config config;
  std::mutex mu;
  Users users;
  Database db;
  Dataset dataset;

  Mailbox mail;
  RequestLog log;
  Switches switches;
  FeedMode feed_mode;

  // Base URLs of the listeners once bound, e.g. http://127.0.0.1:18321.
  std::string account_url, kevra_url, ai_url, updates_url;
};

// Puts the account state back to what the configuration describes: no users, the configured
// salts, nothing else. Caller holds app.mu.
void reset_account_state(App& app);

// Creates the auth user and its members row. Caller holds app.mu.
const User& create_account(App& app, const std::string& email, const std::string& id = {});

}  // namespace standin
