#pragma once

// The LAN room is built on the room library the relay shares; these are its names here.
#include "room/device_bindings.h"
#include "room/join_page.h"
#include "room/pending_queue.h"
#include "room/replay_guard.h"
#include "room/room_broadcast.h"
#include "room/room_frame_handler.h"
#include "room/room_frame_json.h"
#include "room/room_http.h"
#include "room/room_ids.h"
#include "room/room_rate_limit.h"
#include "server/accept_loop.h"
#include "server/clocks.h"
#include "server/connection_registry.h"
#include "server/http_text.h"

namespace koravent::lan_room {

using room::compact_hex;
using room::DeviceBindings;
using room::FrameOutcome;
using room::is_uuid_text;
using room::join_link_refusal;
using room::join_page_response;
using room::JoinMode;
using room::kJoinPageSecurityPolicy;
using room::kPendingQueueLimit;
using room::kRoomFrameLimit;
using room::kRoomFrameMaxDepth;
using room::make_room_credentials;
using room::parse_room_frame;
using room::RateLimitWindows;
using room::render_join_page;
using room::ReplayGuard;
using room::request_id_differs;
using room::RevocableConnection;
using room::room_pin_from_uuid;
using room::RoomBroadcast;
using room::RoomConnection;
using room::RoomCredentials;
using room::RoomFeed;
using room::RoomRequest;
using room::RoomText;
using room::SocketUpgrade;
using server::AcceptLoop;
using server::Clocks;
using server::ConnectionLimits;
using server::ConnectionRegistry;
using server::form_pairs;
using server::HttpResponse;
using server::kRequestHeaderDeadline;
using server::kRequestHeaderLimit;
using server::MonotonicClock;
using server::MonotonicInstant;
using server::percent_decode;
using server::replace_all;
using server::single_segment_after;

}  // namespace koravent::lan_room
