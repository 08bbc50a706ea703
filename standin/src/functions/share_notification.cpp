// "send-share-notification": tells the person a share or invitation is for. Mail goes to the
// stand-in's outbox.
#include "functions/functions_router.h"
#include "http/exchange.h"
#include "rest/caller_transaction.h"
#include "util/encoding.h"

namespace standin {
namespace {

// The match is exact, and an id not listed here serves as its own display name.
std::string platform_name(const std::string& id) {
  if (id == "kevra") return "KEVRA";
  if (id == "openai") return "OpenAI";
  if (id == "stripe") return "Stripe";
  if (id == "slack") return "Slack";
  return id;
}

// The share (or invitation) as its integration's owner sees it: recipient's address, scopes,
// application and platform. Nobody else finds it: the owner check is the database's own rule.
constexpr const char* SHARE_SQL = R"sql(
select public.get_user_email(s.shared_with_user_id), to_json(s.scopes)::text, s.app_id, i.integration_platform
from public.integration_shares s left join public.integrations i on i.id = s.integration_id
where s.id = $1::uuid and private.owns_integration(s.integration_id))sql";
// Must return the same four columns in the same order as SHARE_SQL, since the handler reads either
// result by position: 0 address, 1 scopes as JSON text, 2 application, 3 platform. The address
// comes from the invitation itself, not from a user's account.
constexpr const char* INVITATION_SQL = R"sql(
select v.shared_with_email, to_json(v.scopes)::text, v.app_id, i.integration_platform
from public.integration_invitations v left join public.integrations i on i.id = v.integration_id
where v.id = $1::uuid and private.owns_integration(v.integration_id))sql";

}  // namespace

// The lookup runs as the caller, so a share of somebody else's integration yields no row and gets
// the same 404 as one that does not exist. Mail goes out only after a row with a recipient was
// found.
void send_share_notification(App& app, const Caller& caller, const Json& body, httplib::Response& res) {
  if (!caller.is_user()) return send_function_error(res, 401, "Unauthorized");
  std::string share_id = json_text(body, "shareId");
  std::string invitation_id = json_text(body, "invitationId");
  // Equal emptiness means both ids were given or neither was; both cases are refused.
  if (share_id.empty() == invitation_id.empty())
    return send_function_error(res, 400, "Provide exactly one of shareId or invitationId");
  bool is_share = !share_id.empty();
  const std::string& id = is_share ? share_id : invitation_id;
  const char* not_found = is_share ? "Share not found" : "Invitation not found";
  // The queries cast the id to uuid, so malformed text would make them fail and be answered with
  // 500 instead of 404.
  if (!is_uuid(id)) return send_function_error(res, 404, not_found);

  auto found = run_as_caller(app, caller, {is_share ? SHARE_SQL : INVITATION_SQL, {id}});
  if (!found) return send_function_error(res, 500, "Internal Server Error");
  if (found->empty()) return send_function_error(res, 404, not_found);
  if (!found->at(0, 0)) return send_function_error(res, 404, "Recipient not found");
  std::string to = found->text(0, 0);
  std::string platform = platform_name(found->text(0, 3));
  std::string subject = caller.email + " shared " + platform + " access with you";
  std::string text =
      is_share ? "Sign in to see the shared integration." : "Sign in with this address to accept the invitation.";
  // The id goes out under the field name it came in with. Scopes are parsed back from the row's
  // JSON text, and become an empty list if that fails.
  Json fields = {{is_share ? "shareId" : "invitationId", id},
                 {"owner", caller.email},
                 {"platform", platform},
                 {"scopes", parse_json(found->text(0, 1)).value_or(Json::array())},
                 {"app_id", found->text(0, 2)}};
  app.mail.send("share", to, subject, text, fields);
  send_json(res, 200, Json{{"success", true}});
}

}  // namespace standin
