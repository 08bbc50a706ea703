#pragma once
// Small helpers shared by every route: query strings in their original order, JSON answers and
// the error bodies of the services the stand-in plays.
#include <httplib.h>

#include <string>

#include "core/json.h"
#include "core/result.h"
#include "rest/query.h"

namespace standin {

// Decoded key/value pairs of the request target's query, in the order sent.
QueryParams query_params(const httplib::Request& req);
std::string raw_query(const httplib::Request& req);

void send_json(httplib::Response& res, int status, const Json& body);
void send_text(httplib::Response& res, int status, const std::string& body,
               const std::string& content_type = "text/plain");

// {"code","details","hint","message"}, as PostgREST answers.
Json postgrest_error_body(const Error& e);
void send_postgrest_error(httplib::Response& res, const Error& e);

// {"code","message"} with the auth service's API version header.
void send_auth_error(httplib::Response& res, int status, const std::string& code, const std::string& message);

// {"error": message}, as the server functions answer their own refusals.
void send_function_error(httplib::Response& res, int status, const std::string& message);

}  // namespace standin
