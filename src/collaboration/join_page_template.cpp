#include "collaboration/join_page_template.h"

namespace koravent::collaboration {

// A plain holding page until the full join page lands: it names the room and the link and
// carries the same security policy that the route sends as a header.
std::string_view join_page_template() {
  return R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; connect-src 'self'; img-src data:; style-src 'unsafe-inline'; script-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'">
<meta name="referrer" content="no-referrer">
<title>Koravent</title>
<style>body{font-family:system-ui,sans-serif;margin:2rem;color:#111}</style>
</head>
<body data-room-id="__ROOM_ID__" data-token="__TOKEN__" data-role="__ROLE__">
<h1>Koravent</h1>
<p>You are joining as <strong>__ROLE__</strong>.</p>
</body>
</html>
)html";
}

}  // namespace koravent::collaboration
