#pragma once
// /functions/v1: the account service's server functions, behind the gateway's JWT check.
#include <httplib.h>

#include "core/app.h"
#include "core/caller.h"

namespace standin {

void handle_functions(App& app, const std::string& name, const httplib::Request& req, httplib::Response& res);

// Each function gets its decoded JSON body and the verified caller.
void fetch_app_config(App& app, const Caller& caller, const Json& body, httplib::Response& res);
void convert_currencies(App& app, const Caller& caller, const Json& body, httplib::Response& res);
void collapse_countries(App& app, const Caller& caller, const Json& body, httplib::Response& res);
void collapse_continents(App& app, const Caller& caller, const Json& body, httplib::Response& res);
void send_share_notification(App& app, const Caller& caller, const Json& body, httplib::Response& res);
void kevra_fetch(App& app, const Caller& caller, const Json& body, httplib::Response& res);

}  // namespace standin
