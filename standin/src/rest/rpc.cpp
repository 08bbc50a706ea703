// The remote procedures: functions of the schema public, called with named arguments as the
// caller, so their own privileges decide who may call them.
#include <map>
#include <set>

#include "http/exchange.h"
#include "rest/caller_transaction.h"
#include "rest/rest_router.h"
#include "rest/sql_builder.h"

namespace standin {
namespace {

using Args = std::map<std::string, Json>;

// The Args map keeps its keys sorted, so a call with b and a is reported as f(a, b) whatever order
// the client used.
Error not_found(const std::string& name, const Args& args) {
  std::string names;
  for (const auto& [k, v] : args) names += (names.empty() ? "" : ", ") + k;
  return make_error(404, "PGRST202",
                    "Could not find the function public." + name + "(" + names + ") in the schema cache",
                    "Searched for the function public." + name +
                        (names.empty() ? " without parameters" : " with parameters " + names) +
                        " or with a single unnamed json/jsonb parameter, but no matches were "
                        "found in the schema cache.");
}

}  // namespace

// Collects the named arguments, matches them against the cached function and runs the statement as
// the caller. No statement is run until the names have matched.
void handle_rpc(App& app, const std::string& name, const Caller& caller, const httplib::Request& req,
                httplib::Response& res) {
  Args args;
  if (req.method == "POST") {
    // An empty body is a call without arguments, not bad JSON.
    if (!req.body.empty()) {
      auto body = read_json(req.body);
      if (!body || !body->is_object())
        return send_postgrest_error(res, make_error(400, "PGRST102", "Empty or invalid json", bad_json_reason(body)));
      for (const auto& [k, v] : body->items()) args[k] = v;
    }
  } else if (req.method == "GET" || req.method == "HEAD") {
    // apikey is dropped because an extra name would fail the exact match below. A repeated
    // parameter keeps its last value.
    for (const auto& [k, v] : query_params(req))
      if (k != "apikey") args[k] = v;
  } else {
    return send_postgrest_error(res, make_error(405, "PGRST117", "Unsupported HTTP method: " + req.method));
  }

  const FunctionInfo* function = app.schema.function(name);
  // The two sets must be equal: for a function with a and b, passing a alone or a, b and c gives
  // the same 404 as an unknown function.
  std::set<std::string> given, expected;
  for (const auto& [k, v] : args) given.insert(k);
  if (function)
    for (const auto& a : function->args) expected.insert(a.name);
  if (!function || given != expected) return send_postgrest_error(res, not_found(name, args));

  Json named = Json::object();
  for (const auto& [k, v] : args) named[k] = v;
  Statement call = build_call(*function, named);
  auto rows = run_as_caller(app, caller, call);
  if (!rows) return send_postgrest_error(res, rows.error());
  auto answer = json_rows(*rows);
  // build_call folds a returned set into one JSON array, so the first row holds the whole answer.
  send_json(res, 200, answer.empty() ? Json(nullptr) : answer.front());
}

}  // namespace standin
