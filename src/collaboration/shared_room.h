#pragma once

// The LAN room is built on the room library the relay shares; these are its names here.
#include "room/device_bindings.h"
#include "room/join_page.h"
#include "room/pending_queue.h"
#include "room/replay_guard.h"
#include "room/room_accept_loop.h"
#include "room/room_broadcast.h"
#include "room/room_clocks.h"
#include "room/room_connections.h"
#include "room/room_frame_handler.h"
#include "room/room_frame_json.h"
#include "room/room_http.h"
#include "room/room_http_text.h"
#include "room/room_ids.h"
#include "room/room_rate_limit.h"

namespace koravent::collaboration {

using room::apply_to_pending_queue;
using room::compact_hex;
using room::DeviceBindings;
using room::form_pairs;
using room::FrameOutcome;
using room::is_uuid_text;
using room::join_link_refusal;
using room::join_page_response;
using room::JoinMode;
using room::kJoinPageSecurityPolicy;
using room::kPendingQueueLimit;
using room::kRequestHeaderDeadline;
using room::kRequestHeaderLimit;
using room::kRoomFrameLimit;
using room::kRoomFrameMaxDepth;
using room::make_room_credentials;
using room::MonotonicClock;
using room::MonotonicInstant;
using room::parse_room_frame;
using room::percent_decode;
using room::RateLimitWindows;
using room::render_join_page;
using room::replace_all;
using room::ReplayGuard;
using room::request_id_differs;
using room::RevocableConnection;
using room::room_pin_from_uuid;
using room::RoomAcceptLoop;
using room::RoomBroadcast;
using room::RoomClocks;
using room::RoomConnection;
using room::RoomConnectionLimits;
using room::RoomConnections;
using room::RoomCredentials;
using room::RoomFeed;
using room::RoomRequest;
using room::RoomResponse;
using room::RoomText;
using room::single_segment_after;
using room::SocketUpgrade;

}  // namespace koravent::collaboration
