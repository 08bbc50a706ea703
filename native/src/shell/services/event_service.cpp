/*
 * Keeps a list of listeners per event name and sends events to their channels, for page commands
 * and for shell code alike. The handler validates the event name before it looks at the command,
 * then works through the same listen and emit that native callers use. Page notices take another
 * path: attaching connects them to notify_newest, which serves a single listener. The mutex guards
 * the lists and the id counter, and sends happen on copies after it is released.
 */
#include "shell/services/event_service.h"

#include <cctype>
#include <optional>

#include "shell/service_args.h"
#include "shell/services/unsupported_service.h"
#include "shell/shell_runtime.h"

namespace veltrano::shell {
namespace {

// emit_to's target: a label, or {"kind": ..., "label": ...}; "Any" reaches all.
std::string target_label(const nlohmann::json& target) {
  // The empty string returned for "Any" is what emit takes as every window.
  if (target.is_string()) return target.get<std::string>();
  if (target.is_object() && target.value("kind", "") != "Any") return target.value("label", "");
  return "";
}

}  // namespace

bool is_valid_event_name(const std::string& name) {
  if (name.empty()) return false;
  // The character is unsigned because isalnum is undefined for negative values, which bytes above
  // 127 can be in a plain char.
  for (unsigned char c : name) {
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  }
  return true;
}

std::uint64_t EventService::listen(const std::string& event, const std::string& window_label, Channel channel) {
  std::uint64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
    listeners_[event].push_back(Listener{id, window_label, std::move(channel)});
  }
  // Outside the lock: the notices deliver through notify_newest.
  if (runtime_) runtime_->notices().listener_added(event);
  return id;
}

std::size_t EventService::emit(const std::string& event, const nlohmann::json& payload,
                               const std::string& target_window) {
  // Copies are sent to after the lock is gone, so a slow send holds up no other caller. A listener
  // removed in between may still get this event.
  std::vector<Listener> reached;
  {
    std::lock_guard lock(mutex_);
    for (const Listener& listener : listeners_[event]) {
      if (target_window.empty() || listener.window_label == target_window) reached.push_back(listener);
    }
  }
  for (const Listener& listener : reached) {
    listener.channel.send({{"event", event}, {"id", listener.id}, {"payload", payload}});
  }
  return reached.size();
}

bool EventService::notify_newest(const std::string& event, const nlohmann::json& payload) {
  std::optional<Listener> newest;
  {
    std::lock_guard lock(mutex_);
    auto found = listeners_.find(event);
    // An empty list is possible as well as a missing one: unlisten leaves the name behind, and
    // emit creates it by looking it up.
    if (found == listeners_.end() || found->second.empty()) return false;
    newest = found->second.back();  // ids grow, so the last added is the newest
  }
  newest->channel.send({{"event", event}, {"id", newest->id}, {"payload", payload}});
  return true;
}

void EventService::on_attach(ShellRuntime& runtime) {
  // The notices keep this pointer, so the service must outlive their last delivery.
  runtime.notices().connect(
      [this](const std::string& event, const nlohmann::json& payload) { return notify_newest(event, payload); });
}

void EventService::handle(const ServiceCall& call, const Responder& responder) {
  const std::string& command = call.command;
  if (!carries_out(command)) return responder.reject(unsupported_command(key(), command));
  ArgReader args(call.args, command);
  auto event = args.string("event");
  if (!event) return responder.reject(event.error());
  if (!is_valid_event_name(*event)) {
    return responder.reject(
        Error{"invalid_args", "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."});
  }
  if (call.command == "listen") {
    auto handler = args.value("handler");
    if (!handler) return responder.reject(handler.error());
    auto channel = Channel::to_page(*runtime_, call.origin.window_label, *handler);
    if (!channel) return responder.reject(channel.error());
    return responder.resolve(listen(*event, call.origin.window_label, *channel));
  }
  if (call.command == "unlisten") {
    auto id = args.u64("eventId");
    if (!id) return responder.reject(id.error());
    std::lock_guard lock(mutex_);
    // Only the named event's list is searched. An id that is not in it removes nothing, and the
    // command still succeeds.
    std::erase_if(listeners_[*event], [&](const Listener& listener) { return listener.id == *id; });
    return responder.resolve(nullptr);
  }
  // An absent or null payload is sent as null. The has check also makes sure the arguments are a
  // JSON object before the lookup.
  nlohmann::json payload = args.has("payload") ? call.args.json.at("payload") : nlohmann::json();
  if (call.command == "emit") {
    emit(*event, payload);
    return responder.resolve(nullptr);
  }
  // Only emit_to is left here, since carries_out let through four commands and three have
  // returned.
  auto target = args.value("target");
  if (!target) return responder.reject(target.error());
  emit(*event, payload, target_label(*target));
  responder.resolve(nullptr);
}

}  // namespace veltrano::shell
