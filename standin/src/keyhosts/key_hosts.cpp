/*
 * Answers key checks for two services, the KEVRA project list and AI chat completions, from rules
 * in the configuration. Both handlers take the same path: test the URL path and method, read the
 * bearer key, find its rule, and let answer_refusal write the reply unless the rule's status is
 * 2xx. Only then do they build a success reply, a page of projects or a fixed completion. A key
 * that fits no rule is answered with 401.
 */
#include "keyhosts/key_hosts.h"

#include "auth/bearer.h"
#include "http/exchange.h"
#include "kevra/pager.h"
#include "util/random.h"
#include "util/time.h"

namespace standin {
namespace {

// The first rule whose prefix starts the key wins, so a longer prefix must be listed before a
// shorter one: after "ab", a rule for "abc" is never reached. An empty key fits no rule, not even
// one with an empty prefix. The pointer refers into `rules`.
const KeyRule* rule_for(const std::vector<KeyRule>& rules, const std::string& key) {
  if (key.empty()) return nullptr;
  for (const auto& r : rules)
    if (key.rfind(r.prefix, 0) == 0) return &r;
  return nullptr;
}

// Answers a non-200 rule; returns false when the rule says the key is good.
bool answer_refusal(const KeyRule* rule, const Json& fallback_body, int fallback_status, httplib::Response& res) {
  // Without a rule the key is refused. A return of true means that the response is already written
  // and the handler must stop.
  if (rule && rule->status >= 200 && rule->status < 300) return false;
  int status = rule ? rule->status : fallback_status;
  // The rule's JSON body goes first, then its raw text, sent as HTML, and last the service's
  // default error.
  if (rule && rule->body) return send_json(res, status, *rule->body), true;
  if (rule && !rule->raw_body.empty()) return send_text(res, status, rule->raw_body, "text/html"), true;
  send_json(res, status, fallback_body);
  return true;
}

Json kevra_default_error(int status) {
  switch (status) {
    case 401: return Json{{"message", "Unauthenticated."}};
    case 403: return Json{{"message", "This action is unauthorized."}};
    case 429: return Json{{"message", "Too Many Attempts."}};
    default: return Json{{"message", "Server Error"}};
  }
}

Json ai_default_error(int status, const std::string& key) {
  // Only the last four characters are echoed, "cdef" for "abcdef"; a key of four or fewer appears
  // whole. The size test also keeps the unsigned subtraction from wrapping round on short keys.
  std::string tail = key.size() > 4 ? key.substr(key.size() - 4) : key;
  switch (status) {
    case 401:
      return Json{{"error",
                   {{"message", "Incorrect API key provided: ..." + tail + "."},
                    {"type", "invalid_request_error"},
                    {"param", nullptr},
                    {"code", "invalid_api_key"}}}};
    case 429:
      return Json{{"error",
                   {{"message", "Rate limit reached for requests"},
                    {"type", "requests"},
                    {"param", nullptr},
                    {"code", "rate_limit_exceeded"}}}};
    default:
      return Json{{"error",
                   {{"message", "The server had an error while processing your request."},
                    {"type", "server_error"},
                    {"param", nullptr},
                    {"code", nullptr}}}};
  }
}

}  // namespace

void handle_kevra_host(App& app, const httplib::Request& req, httplib::Response& res) {
  if (req.path != "/v1/projects") return send_json(res, 404, Json{{"message", "Not Found"}});
  if (req.method != "GET" && req.method != "HEAD") return send_json(res, 405, Json{{"message", "Method Not Allowed"}});
  std::string key = bearer_token(req);
  const KeyRule* rule = rule_for(app.config.kevra_keys, key);
  // The 401 used for an unknown key matches the fallback status passed below, so the default body
  // and the status agree.
  int status = rule ? rule->status : 401;
  if (answer_refusal(rule, kevra_default_error(status), 401, res)) return;
  std::lock_guard lock(app.mu);
  PageOptions options{app.config.kevra_default_limit, app.config.kevra_max_limit, app.kevra_url + "/v1/projects"};
  // The request's own parameters are not read: the empty query gives page 1 at the default limit.
  // Without an index or filters, every project counts as a match.
  auto page = kevra_page(app.dataset.records.at("projects"), {}, options);
  send_json(res, status, page ? *page : Json{{"data", Json::array()}});
}

void handle_ai_host(App& app, const httplib::Request& req, httplib::Response& res) {
  if (req.path != "/v1/chat/completions")
    return send_json(res, 404,
                     Json{{"error",
                           {{"message", "Unknown request URL: " + req.method + " " + req.path},
                            {"type", "invalid_request_error"},
                            {"param", nullptr},
                            {"code", "unknown_url"}}}});
  if (req.method != "POST")
    return send_json(res, 405, Json{{"error", {{"message", "Method not allowed"}, {"type", "invalid_request_error"}}}});
  std::string key = bearer_token(req);
  const KeyRule* rule = rule_for(app.config.ai_keys, key);
  int status = rule ? rule->status : 401;
  // The key is judged before the body is parsed, so a refused key gets its error even when the
  // body is unreadable.
  if (answer_refusal(rule, ai_default_error(status, key), 401, res)) return;

  auto body = read_json(req.body);
  // Each test leans on the one before it: the body must have parsed and be an object before its
  // members are looked up. A missing "messages" is no list either and ends in the same 400.
  if (!body || !body->is_object() || !body->contains("model") || !(*body)["messages"].is_array()) {
    std::string reason = bad_json_reason(body);
    std::string message =
        "We could not parse the JSON body of your request" + (reason.empty() ? std::string() : ": " + reason) + ".";
    return send_json(
        res, 400,
        Json{{"error",
              {{"message", message}, {"type", "invalid_request_error"}, {"param", nullptr}, {"code", nullptr}}}});
  }
  int64_t now = now_s();
  // The reply does not depend on the messages. The model is echoed as sent, since only its
  // presence was checked, and the status is the rule's own, so a 201 rule answers 201.
  send_json(res, status,
            Json{{"id", "chatcmpl-" + random_token(24)},
                 {"object", "chat.completion"},
                 {"created", now},
                 {"model", (*body)["model"]},
                 {"choices", Json::array({Json{{"index", 0},
                                               {"message", {{"role", "assistant"}, {"content", "Hi"}}},
                                               {"finish_reason", "length"}}})},
                 {"usage", {{"prompt_tokens", 8}, {"completion_tokens", 1}, {"total_tokens", 9}}}});
}

}  // namespace standin
