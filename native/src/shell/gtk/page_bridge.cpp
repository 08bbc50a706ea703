/*
 * Builds the JavaScript that carries page messages to the shell's command handler, and the random
 * token that marks a window's top frame. Each builder fills the markers of a template by plain
 * text replacement, so a value must be valid JavaScript where its marker stands. The frame guard
 * embeds the message copier and replaces postMessage on the handler's prototype; the top-frame
 * bridge then takes that guarded function and defines its own on the handler object. The guard
 * therefore has to run first: otherwise the bridge would take the engine's own post and its
 * messages would go out uncounted.
 */
#include "shell/gtk/page_bridge.h"

#include <array>
#include <cstdint>
#include <random>
#include <string_view>

#include <nlohmann/json.hpp>

#include "shell/frame_budget.h"
#include "shell/json_limits.h"
#include "shell/page_errors.h"

namespace veltrano::shell::gtk {
namespace {

// Each byte becomes two hexadecimal digits, so a token is 64 characters long and carries 256 bits.
constexpr std::size_t FRAME_TOKEN_BYTES = 32;

// Replaces every occurrence. The search goes on behind the inserted value, so a value that
// contains its own marker is not expanded again and the loop ends. The marker must not be empty,
// since an empty one matches at every position.
void replace_marker(std::string& script, std::string_view marker, const std::string& value) {
  for (auto at = script.find(marker); at != std::string::npos; at = script.find(marker, at + value.size())) {
    script.replace(at, marker.size(), value);
  }
}

// The name lands behind a dot in `messageHandlers.@HANDLER@`, so it has to be a plain JavaScript
// identifier.
std::string with_handler_name(std::string script) {
  replace_marker(script, "@HANDLER@", IPC_HANDLER_NAME);
  return script;
}

}  // namespace

// The result holds only the digits 0-9 and a-f, which is why top_frame_bridge_script can put it
// between quotes without escaping.
std::string new_frame_token() {
  std::random_device source;  // the system's entropy source
  std::string token;
  for (std::size_t i = 0; i < FRAME_TOKEN_BYTES; ++i) {
    static constexpr std::array<char, 16> DIGITS = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                    '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    // The source yields a wider integer, of which the low eight bits are kept. A byte 0xa7 is
    // written high half first, as "a7".
    auto byte = static_cast<std::uint8_t>(source());
    token += DIGITS[byte >> 4];
    token += DIGITS[byte & 0x0f];
  }
  return token;
}

// The limits are enforced by throwing TOO_LARGE or TOO_DEEP, two private objects compared by
// identity, so an exception from the page's own getters or toJSON is passed on instead of being
// taken for a refusal. A cyclic message needs no special care: it ends at the depth or the count
// limit. Depth starts at -1 for the message, so its `args` object is level 1 and a limit of 128
// admits 128 nested levels there.
std::string message_copier_source(bool views_by_byte) {
  // Every item costs one value, and names and strings cost their length: {a: [1, "xy"]} comes to 4
  // values and 3 bytes. Functions and undefined are counted too, then dropped from objects and
  // turned into null in lists, as JSON does. A list or object whose size alone passes the limit is
  // refused before its elements are read. Byte views are recognised by the built-in length
  // accessors, which throw on anything else, so a page object with a made-up byteLength is not
  // mistaken for one. Members are defined, not assigned, so that no setter on a prototype runs.
  std::string source = R"JS(((maxDepth, viewsByByte) => {
  const apply = Reflect.apply;
  const define = Object.defineProperty;
  const create = Object.create;
  const keysOf = Object.keys;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const getter = (prototype, name) => Object.getOwnPropertyDescriptor(prototype, name).get;
  const typedLength = getter(Object.getPrototypeOf(Int8Array.prototype), 'byteLength');
  const viewLength = getter(DataView.prototype, 'byteLength');
  const bufferLength = getter(ArrayBuffer.prototype, 'byteLength');
  const lengthOf = (item, read) => {
    try {
      return apply(read, item, []);
    } catch {
      return undefined;
    }
  };
  const TOO_LARGE = create(null);
  const TOO_DEEP = create(null);
  return (value, maxValues, maxBytes) => {
    let values = 0;
    let bytes = 0;
    const spend = (more, text) => {
      values += more;
      bytes += text;
      if (values > maxValues || bytes > maxBytes) throw TOO_LARGE;
    };
    const put = (target, name, item) =>
      define(target, name, { value: item, writable: true, enumerable: true, configurable: true });
    // `depth`: the lists and objects around `item`, the message itself not
    // counted; an object or list is nested `depth + 1` deep, as the shell
    // counts the depth of the arguments.
    const copy = (item, depth) => {
      spend(1, 0);
      const type = typeof item;
      if (type === 'string') return spend(0, item.length), item;
      if (type === 'number' || type === 'boolean' || item === null) return item;
      if (type !== 'object') return undefined;
      if (depth + 1 > maxDepth) throw TOO_DEEP;
      const size = isView(item)
        ? lengthOf(item, typedLength) ?? lengthOf(item, viewLength)
        : lengthOf(item, bufferLength);
      if (size !== undefined) return spend(viewsByByte ? size : 0, size), item;
      if (typeof item.toJSON === 'function') return copy(apply(item.toJSON, item, []), depth);
      if (isArray(item)) {
        const length = item.length;
        if (values + length > maxValues) spend(length, 0);
        const out = [];
        for (let i = 0; i < length; i++) {
          const element = copy(item[i], depth + 1);
          put(out, i, element === undefined ? null : element);
        }
        return out;
      }
      const names = keysOf(item);
      if (values + names.length > maxValues) spend(names.length, 0);
      const out = create(null);
      for (const name of names) {
        spend(0, name.length);
        const member = copy(item[name], depth + 1);
        if (member !== undefined) put(out, name, member);
      }
      return out;
    };
    try {
      const copied = copy(value, -1);
      return { within: true, copy: copied, values, bytes };
    } catch (failure) {
      if (failure === TOO_LARGE) return { within: false, tooDeep: false, values, bytes };
      if (failure === TOO_DEEP) return { within: false, tooDeep: true, values, bytes };
      throw failure;
    }
  };
})(@MAX_DEPTH@, @VIEWS_BY_BYTE@))JS";
  // This is the constant parse_json_within_limits checks as well, so the page side and the shell's
  // parser share one depth limit.
  replace_marker(source, "@MAX_DEPTH@", std::to_string(MAX_JSON_DEPTH));
  replace_marker(source, "@VIEWS_BY_BYTE@", views_by_byte ? "true" : "false");
  return source;
}

// A frame's budget refills with time and never holds more than one second's worth: half a second
// after reaching zero it is half full. The copier gets the smaller of the message cap and what is
// left, and may count past it, so the budget can go below zero and later messages wait for the
// refill. With 1,000 values left, a list of 5,000 is refused as over budget and charged, while one
// of 70,000 passes the fixed cap, is refused as too large and costs nothing. Refusals are resolved
// promises holding an {ok: false} object, not rejections.
std::string frame_guard_script() {
  // The engine's own post is kept in this closure only; the page never sees
  // it. So are a frame's counts: its scripts run after this one and cannot
  // reach them, nor replace the functions taken here.
  std::string script = with_handler_name(R"JS((() => {
  const handler = window.webkit?.messageHandlers?.@HANDLER@;
  if (!handler) return;
  const prototype = Object.getPrototypeOf(handler);
  const send = prototype.postMessage;
  const apply = Reflect.apply;
  const answer = Promise.resolve.bind(Promise);
  const then = Promise.prototype.then;
  const clock = Date;
  const readClock = Date.now;
  const now = () => apply(readClock, clock, []);
  const min = Math.min;
  const copyWithin = @COPIER@;
  const maxValues = @MAX_VALUES@;
  const invalidArgs = '@INVALID_ARGS@';
  const failed = '@FAILED@';
  const maxBytes = @MAX_BYTES@;
  const tooLarge = @TOO_LARGE@;
  const tooDeep = @TOO_DEEP@;
  const overBudget = @OVER_BUDGET@;
  // A frame inside the page counts what it sends; the top page does not.
  const rates = { messages: @MESSAGES_PER_SECOND@, values: @VALUES_PER_SECOND@, bytes: @BYTES_PER_SECOND@ };
  const budget =
    window.top === window ? null : { messages: rates.messages, values: rates.values, bytes: rates.bytes, at: now(), waiting: 0 };
  const refill = () => {
    const at = now();
    const seconds = (at - budget.at) / 1000;
    budget.at = at;
    budget.messages = min(rates.messages, budget.messages + seconds * rates.messages);
    budget.values = min(rates.values, budget.values + seconds * rates.values);
    budget.bytes = min(rates.bytes, budget.bytes + seconds * rates.bytes);
  };
  const answered = () => {
    budget.waiting--;
  };
  Object.defineProperty(prototype, 'postMessage', {
    value: function postMessage(message) {
      let valueLimit = maxValues;
      let byteLimit = maxBytes;
      if (budget) {
        refill();
        const spent = budget.messages < 1 || budget.values <= 0 || budget.bytes <= 0;
        if (spent || budget.waiting >= @IN_FLIGHT@) return answer({ ok: false, error: overBudget, code: failed });
        valueLimit = min(maxValues, budget.values);
        byteLimit = min(maxBytes, budget.bytes);
      }
      const checked = copyWithin(message, valueLimit, byteLimit);
      const pastTheLimit = !checked.within && (checked.values > maxValues || checked.bytes > maxBytes);
      // What was read counts, sent or not, unless the message is past the
      // limit (refused whatever the budget): the next message is then
      // refused unread until the budget has refilled.
      if (budget && !pastTheLimit) {
        budget.messages -= 1;
        budget.values -= checked.values;
        budget.bytes -= checked.bytes;
      }
      if (checked.within) {
        const reply = apply(send, this, [checked.copy]);
        if (budget) {
          budget.waiting++;
          apply(then, reply, [answered, answered]);
        }
        return reply;
      }
      if (checked.tooDeep) {
        return answer({ ok: false, error: `invalid args for command \`${message?.cmd}\`: ${tooDeep}`, code: invalidArgs });
      }
      if (pastTheLimit) return answer({ ok: false, error: tooLarge, code: invalidArgs });
      return answer({ ok: false, error: overBudget, code: failed });
    },
    writable: false,
    configurable: false,
  });
})();)JS");
  // Byte views count by byte here: a view of 1,000 bytes costs 1,001 values and 1,000 bytes. The
  // copier arrives with its own markers already filled.
  replace_marker(script, "@COPIER@", message_copier_source(true));
  replace_marker(script, "@MAX_VALUES@", std::to_string(MAX_MESSAGE_VALUES));
  // The two codes stand between single quotes in the template, so they must contain no quote,
  // backslash or line break.
  replace_marker(script, "@INVALID_ARGS@", std::string(to_string(PageErrorCode::InvalidArgs)));
  replace_marker(script, "@FAILED@", std::string(to_string(PageErrorCode::Failed)));
  replace_marker(script, "@MAX_BYTES@", std::to_string(MAX_MESSAGE_BYTES));
  // The refusal texts are dumped as JSON, which brings the quotes and the escaping along; their
  // markers therefore stand unquoted in the template.
  replace_marker(script, "@TOO_LARGE@", nlohmann::json(message_too_large_text()).dump());
  replace_marker(script, "@TOO_DEEP@", nlohmann::json(json_too_deep_text()).dump());
  replace_marker(script, "@OVER_BUDGET@", nlohmann::json(frame_over_budget_text()).dump());
  // The three rates serve both as the refill per second and as the most a frame can save up, so
  // raising one also allows a larger burst.
  replace_marker(script, "@MESSAGES_PER_SECOND@", std::to_string(FRAME_MESSAGES_PER_SECOND));
  replace_marker(script, "@VALUES_PER_SECOND@", std::to_string(FRAME_VALUES_PER_SECOND));
  replace_marker(script, "@BYTES_PER_SECOND@", std::to_string(FRAME_BYTES_PER_SECOND));
  // A sent message occupies one of these places until its reply settles, whether fulfilled or
  // rejected.
  replace_marker(script, "@IN_FLIGHT@", std::to_string(FRAME_MESSAGES_IN_FLIGHT));
  return script;
}

// Needs the handler to be registered already; the guard returns quietly without it, this script
// does not. It builds a new object with only the command, its arguments and the token, so a
// `frame` field set by the page is not forwarded. A view is sent as the bytes it covers, not its
// elements: on a little-endian machine a Uint16Array of 1 and 256 becomes [1, 0, 0, 1]. The guard
// then counts that list by element, and with the object, command, list and token a payload can
// hold at most 65,532 bytes. The property is defined because the guard made the inherited one
// read-only, so assigning would fail.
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
  replace_marker(script, "@TOKEN@", token);
  return script;
}

// The handler object is taken before `body` runs, but its postMessage is looked up at each call,
// so posts go through the bridge's version once that is in place.
std::string service_page_script(const std::string& body) {
  // The bridge is taken at document start, before any page script runs.
  static constexpr std::string_view POST =
      "((bridge) => (cmd, args) => bridge.postMessage({ cmd, args }))(window.webkit.messageHandlers.@HANDLER@)";
  // The line breaks around `body` keep a closing line comment in it from swallowing the brackets
  // that follow. The marker is replaced in the whole text, `body` included.
  return with_handler_name("((post) => {\n" + body + "\n})(" + std::string(POST) + ");");
}

}  // namespace veltrano::shell::gtk
