// "send-share-notification": tells the person a share or invitation is for. Mail goes to the
// stand-in's outbox.
#include "functions/functions_router.h"
#include "http/exchange.h"
#include "rest/policies.h"

namespace standin {
namespace {

std::string platform_name(const std::string& id) {
  if (id == "kevra") return "KEVRA";
  if (id == "openai") return "OpenAI";
  if (id == "stripe") return "Stripe";
  if (id == "slack") return "Slack";
  return id;
}

}  // namespace

void send_share_notification(App& app, const Caller& caller, const Json& body, httplib::Response& res) {
  if (!caller.is_user()) return send_function_error(res, 401, "Unauthorized");
  std::string share_id = json_text(body, "shareId");
  std::string invitation_id = json_text(body, "invitationId");
  if (share_id.empty() == invitation_id.empty())
    return send_function_error(res, 400, "Provide exactly one of shareId or invitationId");
  bool is_share = !share_id.empty();
  std::string table = is_share ? "integration_shares" : "integration_invitations";

  std::string to, subject, text;
  Json fields;
  {
    std::lock_guard lock(app.mu);
    const Json* row = app.db.find(table, "id", is_share ? share_id : invitation_id);
    // Only the integration's owner may notify about it.
    if (!row || !row_visible(app.db, caller, table, *row, Access::Update))
      return send_function_error(res, 404, is_share ? "Share not found" : "Invitation not found");
    if (is_share) {
      const User* user = app.users.by_id((*row)["shared_with_user_id"].get<std::string>());
      if (!user) return send_function_error(res, 404, "Recipient not found");
      to = user->email;
    } else {
      to = (*row)["shared_with_email"].get<std::string>();
    }
    const Json* integration = app.db.find("integrations", "id", (*row)["integration_id"]);
    std::string platform = platform_name(integration ? (*integration)["integration_platform"].get<std::string>() : "");
    subject = caller.email + " shared " + platform + " access with you";
    text = is_share ? "Sign in to see the shared integration." : "Sign in with this address to accept the invitation.";
    fields = {{is_share ? "shareId" : "invitationId", is_share ? share_id : invitation_id},
              {"owner", caller.email},
              {"platform", platform},
              {"scopes", (*row)["scopes"]},
              {"app_id", (*row)["app_id"]}};
  }
  app.mail.send("share", to, subject, text, fields);
  send_json(res, 200, Json{{"success", true}});
}

}  // namespace standin
