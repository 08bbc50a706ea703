#pragma once
#include <httplib.h>

#include "core/app.h"

namespace standin {

// Everything under the account service's base URL.
void route_account(App& app, const httplib::Request& req, httplib::Response& res);

}  // namespace standin
