#include "shell/gtk/page_bridge.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

namespace veltrano::shell::gtk {
namespace {

constexpr std::size_t FRAME_TOKEN_BYTES = 32;

std::string with_handler_name(std::string script) {
  static constexpr std::string_view MARKER = "@HANDLER@";
  for (auto at = script.find(MARKER); at != std::string::npos; at = script.find(MARKER)) {
    script.replace(at, MARKER.size(), IPC_HANDLER_NAME);
  }
  return script;
}

}  // namespace

std::string new_frame_token() {
  std::random_device source;  // the system's entropy source
  std::string token;
  for (std::size_t i = 0; i < FRAME_TOKEN_BYTES; ++i) {
    static constexpr std::array<char, 16> DIGITS = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    auto byte = static_cast<std::uint8_t>(source());
    token += DIGITS[byte >> 4];
    token += DIGITS[byte & 0x0f];
  }
  return token;
}

std::string top_frame_bridge_script(const std::string& token) {
  // Runs before any script of the page. The page keeps calling postMessage
  // as before; the property cannot be replaced or removed afterwards.
  // The engine hands a typed array or a buffer over as a plain object of its
  // elements, so a byte payload goes as the list of the bytes it views.
  std::string script = with_handler_name(R"JS((() => {
  const handler = window.webkit.messageHandlers.@HANDLER@;
  const send = handler.postMessage;
  const apply = Reflect.apply;
  const isView = ArrayBuffer.isView;
  const tagOf = Object.prototype.toString;
  const Bytes = Uint8Array;
  const listOf = Array.from;
  const bytesOf = (args) => {
    if (isView(args)) return apply(listOf, Array, [new Bytes(args.buffer, args.byteOffset, args.byteLength)]);
    if (apply(tagOf, args, []) === '[object ArrayBuffer]') return apply(listOf, Array, [new Bytes(args)]);
    return undefined;
  };
  Object.defineProperty(handler, 'postMessage', {
    value: (message) => {
      const bytes = bytesOf(message?.args);
      const sent = bytes ? { cmd: message?.cmd, bytes } : { cmd: message?.cmd, args: message?.args };
      sent.frame = '@TOKEN@';
      return apply(send, handler, [sent]);
    },
  });
})();)JS");
  script.replace(script.find("@TOKEN@"), 7, token);
  return script;
}

std::string service_page_script(const std::string& body) {
  // The bridge is taken at document start, before any page script runs.
  static constexpr std::string_view POST =
      "((bridge) => (cmd, args) => bridge.postMessage({ cmd, args }))(window.webkit.messageHandlers.@HANDLER@)";
  return with_handler_name("((post) => {\n" + body + "\n})(" + std::string(POST) + ");");
}

}  // namespace veltrano::shell::gtk
