#pragma once
// Endpoints that exist only on the stand-in, under /__standin/ on the account listener:
// mail catcher, request log, switches, seeding and reset.
#include <httplib.h>

#include "core/app.h"

namespace standin {

void handle_control(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res);

}  // namespace standin
