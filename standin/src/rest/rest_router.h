#pragma once
// /rest/v1: the tables and remote procedures, behind the checks PostgREST makes first.
#include <httplib.h>

#include "core/app.h"
#include "core/caller.h"

namespace standin {

// `path` is the part after /rest/v1/.
void handle_rest(App& app, const std::string& path, const httplib::Request& req, httplib::Response& res);

void handle_table(App& app, const RelationInfo& relation, const Caller& caller, const httplib::Request& req,
                  httplib::Response& res);

void handle_rpc(App& app, const std::string& name, const Caller& caller, const httplib::Request& req,
                httplib::Response& res);

}  // namespace standin
