#pragma once

#include <string>
#include <string_view>

#include "room/room_http.h"

namespace koravent::room {

// The join page's content security policy, sent as a header with the page.
inline constexpr std::string_view kJoinPageSecurityPolicy =
    "default-src 'none'; connect-src 'self'; img-src data:; style-src 'unsafe-inline'; "
    "script-src 'unsafe-inline'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

// How a role link's page reaches the room's socket. On the LAN the link alone is not enough:
// the phone asks for the room's PIN first. Behind the relay the link's token is the whole
// credential, so the page connects as soon as it loads.
enum class JoinMode { pin, link };

// The page as compiled in (join_page.html), placeholders and both modes' sections still in it.
std::string_view join_page_template();

// The page of one role link: "__ROOM_ID__", "__TOKEN__" and "__ROLE__" filled in, each escaped
// for where it lands (text of an element, or a string inside the script), and only the join
// card of `mode` kept.
std::string render_join_page(std::string_view room_id, std::string_view token,
                             std::string_view role, JoinMode mode);

// 200 with the rendered page, under the page's security policy and never cached.
server::HttpResponse join_page_response(const RoomRequest& request, std::string_view room_id,
                                        std::string_view token, std::string_view role,
                                        JoinMode mode);

// A role link that leads to no page: 410 "This Koravent session has expired" when `expired`,
// else 404 "Invalid or expired Koravent link", as a browser shows it (no page headers).
server::HttpResponse join_link_refusal(const RoomRequest& request, bool expired);

}  // namespace koravent::room
