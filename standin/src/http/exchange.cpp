/*
 * Parses the query from the raw request target and writes the response bodies. query_params builds
 * on raw_query, and the error senders all end in send_json, which sets the status and the body
 * together.
 */
#include "http/exchange.h"

#include "util/encoding.h"

namespace standin {

std::string raw_query(const httplib::Request& req) {
  size_t q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

QueryParams query_params(const httplib::Request& req) {
  QueryParams out;
  std::string query = raw_query(req);
  size_t start = 0;
  while (start < query.size()) {
    size_t amp = query.find('&', start);
    // Without a further '&' the length is npos, which takes the rest of the query.
    std::string pair = query.substr(start, amp == std::string::npos ? amp : amp - start);
    if (!pair.empty()) {
      // Splitting comes before decoding, so an encoded '&' or '=' stays inside its key or value.
      // Only the first '=' splits: a=b=c gives a and b=c, and a bare a gives an empty value.
      size_t eq = pair.find('=');
      std::string key = percent_decode(pair.substr(0, eq), true);
      std::string value = eq == std::string::npos ? "" : percent_decode(pair.substr(eq + 1), true);
      out.emplace_back(std::move(key), std::move(value));
    }
    if (amp == std::string::npos) break;
    start = amp + 1;
  }
  return out;
}

void send_json(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(to_wire(body), "application/json");
}

void send_text(httplib::Response& res, int status, const std::string& body, const std::string& content_type) {
  res.status = status;
  res.set_content(body, content_type.c_str());
}

// Empty details and hint become JSON null, so all four keys are present in the body.
Json postgrest_error_body(const Error& e) {
  return Json{{"code", e.code},
              {"details", e.details.empty() ? Json(nullptr) : Json(e.details)},
              {"hint", e.hint.empty() ? Json(nullptr) : Json(e.hint)},
              {"message", e.message}};
}

void send_postgrest_error(httplib::Response& res, const Error& e) { send_json(res, e.status, postgrest_error_body(e)); }

void send_auth_error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  res.set_header("X-Supabase-Api-Version", "2024-01-01");
  send_json(res, status, Json{{"code", code}, {"message", message}});
}

void send_function_error(httplib::Response& res, int status, const std::string& message) {
  send_json(res, status, Json{{"error", message}});
}

}  // namespace standin
