#pragma once
// CORS of the account service: the application's own scheme origin, the configured origins and
// any http://localhost or http://127.0.0.1 origin (development servers, test browsers).
#include <httplib.h>

#include "core/config.h"

namespace standin {

bool origin_allowed(const Config& config, const std::string& origin);
void answer_preflight(const Config& config, const httplib::Request& req, httplib::Response& res);
void add_cors_headers(const Config& config, const httplib::Request& req, httplib::Response& res);

}  // namespace standin
