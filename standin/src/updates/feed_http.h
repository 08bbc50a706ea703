#pragma once
// The update feed: /api/<shell>/updates answers 204 or a release manifest, and /download/<file>
// serves the signed archive, optionally slowly or cut short.
#include <httplib.h>

#include "core/app.h"

namespace standin {

void handle_update_feed(App& app, const httplib::Request& req, httplib::Response& res);

}  // namespace standin
