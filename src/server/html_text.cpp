/*
 * Escapes text for HTML in a single pass, so an ampersand it writes is not escaped again: a<b
 * becomes a&lt;b.
 */
#include "server/html_text.h"

namespace koravent::server {

std::string html_text(std::string_view value) {
  std::string out;
  // Enough when nothing is escaped; each escape needs more.
  out.reserve(value.size());
  for (const char c : value) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace koravent::server
