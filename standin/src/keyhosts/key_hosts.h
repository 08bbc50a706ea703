#pragma once
// The KEVRA API and the AI chat-completions service, as far as the application reaches them:
// one key-validation request each, answered by the key's configured rule.
#include <httplib.h>

#include "core/app.h"

namespace standin {

void handle_kevra_host(App& app, const httplib::Request& req, httplib::Response& res);
void handle_ai_host(App& app, const httplib::Request& req, httplib::Response& res);

}  // namespace standin
