/*
 * Builds the JavaScript that joins a page to the native side, in both directions. The injected
 * script posts calls as a pair of command name and JSON text and decodes the one-string replies
 * made by encode_bridge_reply; emit_script produces the call that runs the page's callbacks. The
 * reply prefix and the __emit name are shared between the script and the C++ functions, so they
 * must change together.
 */
#include "shell/bridge_script.h"

#include <boost/json/serialize.hpp>
#include <boost/json/string.hpp>

namespace koravent::shell {
namespace {

// A serialised JSON string is also a JavaScript literal, with quotes and backslashes escaped, so
// the text can't break out of the script it is placed in.
std::string js_string(std::string_view text) {
  return boost::json::serialize(boost::json::string(text));
}

// The script does nothing without the message handler or when the host object already exists. The
// native side hears only of the first listener added for an event and the last one removed.
// Delivery walks a copy of the callback set, so a callback may unsubscribe while running, and a
// throwing callback has its error rethrown from a timer so the others still run.
constexpr std::string_view kScript = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.koravent;
  if (!handler || window.__KORAVENT_HOST__) return;
  const listeners = new Map();
  const asText = (error) => (error && typeof error.message === "string" ? error.message : String(error));
  // The host learns which events this page listens for, so it can tell whether the page takes
  // a window's close request itself.
  const tellHost = (command, name) => {
    handler.postMessage([command, JSON.stringify({ event: name })]).catch(() => {});
  };
  const host = {
    label: __LABEL__,
    invoke(command, args) {
      let text;
      try {
        text = JSON.stringify(args === undefined || args === null ? {} : args);
      } catch (error) {
        return Promise.reject(asText(error));
      }
      return handler.postMessage([String(command), text]).then(
        (answer) => {
          if (typeof answer !== "string" || answer.length === 0) throw "Koravent could not complete this request.";
          if (answer[0] === "1") return JSON.parse(answer.slice(1));
          throw answer.slice(1);
        },
        (error) => {
          throw asText(error);
        },
      );
    },
    listen(event, callback) {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      const set = listeners.get(name);
      if (set.size === 0) tellHost("event:listen", name);
      set.add(callback);
      return () => {
        if (set.delete(callback) && set.size === 0) tellHost("event:unlisten", name);
      };
    },
  };
  Object.defineProperty(host, "__emit", {
    value(event, payload) {
      const set = listeners.get(event);
      if (!set) return 0;
      for (const callback of [...set]) {
        try {
          callback(payload);
        } catch (error) {
          setTimeout(() => {
            throw error;
          });
        }
      }
      return set.size;
    },
  });
  Object.freeze(host);
  Object.defineProperty(window, "__KORAVENT_HOST__", { value: host });
})();)JS";

}  // namespace

std::string bridge_script(std::string_view window_label) {
  std::string script(kScript);
  constexpr std::string_view placeholder = "__LABEL__";
  // Replaces only the first occurrence, and the placeholder must stay in the script: without it
  // find returns npos and replace throws.
  script.replace(script.find(placeholder), placeholder.size(), js_string(window_label));
  return script;
}

// On success the payload must be JSON, "null" at the least, because the page parses whatever
// follows the "1"; failure text is passed on as it is.
std::string encode_bridge_reply(bool ok, std::string_view payload) {
  std::string reply;
  reply.reserve(payload.size() + 1);
  reply += ok ? '1' : '0';
  reply += payload;
  return reply;
}

// The event name is quoted here, but the payload is inserted as source text and must already be
// valid JSON. Event "a" with payload null ends in __emit("a",null). A page without the host object
// skips the call.
std::string emit_script(std::string_view event, std::string_view payload_json) {
  return "window.__KORAVENT_HOST__ && window.__KORAVENT_HOST__.__emit(" + js_string(event) + "," +
         std::string(payload_json) + ");";
}

}  // namespace koravent::shell
