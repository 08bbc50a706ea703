/*
 * Delivers messages from native code to a page as DOM events. Channel::to_page parses the page's
 * reference once into an id; each send then numbers its message and builds the script on the
 * calling thread, and only the evaluation is posted to the main thread.
 */
#include "shell/channel.h"

#include <charconv>

#include "shell/shell_runtime.h"

namespace veltrano::shell {

std::string channel_script(std::uint64_t id, std::uint64_t index, const nlohmann::json& message) {
  nlohmann::json detail{{"id", id}, {"index", index}, {"message", message}};
  // Invalid UTF-8 in a message is replaced here, where a strict dump would throw.
  return std::string("window.dispatchEvent(new CustomEvent(") + nlohmann::json(CHANNEL_EVENT).dump() +
         ", {detail: " + detail.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}));";
}

Result<Channel> Channel::to_page(ShellRuntime& runtime, const std::string& window_label,
                                 const nlohmann::json& reference) {
  std::string prefix = CHANNEL_PREFIX;
  std::uint64_t id = 0;
  bool valid = reference.is_string() && reference.get<std::string>().rfind(prefix, 0) == 0;
  if (valid) {
    std::string digits = reference.get<std::string>().substr(prefix.size());
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // from_chars stops at the first non-digit, so "12x" is refused, as is an id that overflows 64
    // bits.
    valid = !digits.empty() && error == std::errc() && end == digits.data() + digits.size();
  }
  if (!valid) return Error{"invalid_channel", "invalid channel reference: " + reference.dump()};
  auto counter = std::make_shared<std::atomic<std::uint64_t>>(0);
  return Channel([&runtime, window_label, id, counter](const nlohmann::json& message) {
    std::string script = channel_script(id, counter->fetch_add(1), message);
    runtime.post_to_main([&runtime, window_label, script] {
      // Looked up only at delivery: if the window has closed meanwhile, the message is dropped.
      if (WindowHandle* window = runtime.window(window_label)) window->evaluate_script(script);
    });
  });
}

}  // namespace veltrano::shell
