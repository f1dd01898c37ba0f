#include "room/client_frame_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace koravent::room {
namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char kMask[4] = {0x11, 0x22, 0x33, 0x44};

// A masked client frame: FIN, the opcode, the length in its form, the mask, the masked payload.
Bytes client_frame(unsigned char opcode, const Bytes& payload, int length_form = 0) {
  Bytes frame{static_cast<unsigned char>(0x80 | opcode)};
  const std::uint64_t length = payload.size();
  if (length_form == 8 || length > 0xFFFF) {
    frame.push_back(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) frame.push_back((length >> shift) & 0xFF);
  } else if (length_form == 2 || length > 125) {
    frame.push_back(0x80 | 126);
    frame.push_back((length >> 8) & 0xFF);
    frame.push_back(length & 0xFF);
  } else {
    frame.push_back(0x80 | static_cast<unsigned char>(length));
  }
  frame.insert(frame.end(), kMask, kMask + 4);
  for (std::size_t i = 0; i < payload.size(); ++i) frame.push_back(payload[i] ^ kMask[i % 4]);
  return frame;
}

Bytes close_payload(unsigned code) {
  return {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code & 0xFF), 'b', 'y'};
}

// The bytes as the library gets them when they arrive in reads of `piece` bytes.
Bytes passed_in_pieces(const Bytes& sent, std::size_t piece) {
  ClientFrameCheck check;
  Bytes passed;
  Bytes waiting;  // held back by the check, given again first
  for (std::size_t at = 0; at < sent.size(); at += piece) {
    Bytes read = waiting;
    read.insert(read.end(), sent.begin() + at, sent.begin() + std::min(sent.size(), at + piece));
    const std::size_t go = check.inspect(read.data(), read.size());
    passed.insert(passed.end(), read.begin(), read.begin() + go);
    waiting.assign(read.begin() + go, read.end());
  }
  passed.insert(passed.end(), waiting.begin(), waiting.end());
  return passed;
}

// The close code a passed close frame carries, unmasked.
unsigned close_code_of(const Bytes& frame, std::size_t payload_at) {
  return (static_cast<unsigned>(frame[payload_at] ^ kMask[0]) << 8) |
         static_cast<unsigned>(frame[payload_at + 1] ^ kMask[1]);
}

TEST(ClientFrameCheck, WhatTheProtocolAllowsPassesUnchangedHoweverItIsRead) {
  Bytes stream;
  for (const auto& frame :
       {client_frame(0x1, Bytes(5, 'a')), client_frame(0x1, Bytes(300, 'b')),
        client_frame(0x2, Bytes(70'000, 'c')), client_frame(0x9, {}),
        client_frame(0x1, Bytes(10, 'd'), 8), client_frame(0x8, close_payload(4999))}) {
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size()}) {
    EXPECT_EQ(passed_in_pieces(stream, piece), stream) << "reads of " << piece;
  }
}

// A length whose top bit is set, and a close code of 5000 or more, become what the library
// fails with 1002: a length not in its shortest form, and the code 1005.
TEST(ClientFrameCheck, WhatTheLibraryWouldLetPassBecomesAProtocolError) {
  const Bytes text = client_frame(0x1, Bytes(3, 'a'));
  Bytes huge{0x81, 0x80 | 127, 0x80, 0, 0, 0, 0, 0, 0, 1};
  huge.insert(huge.end(), kMask, kMask + 4);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{64}}) {
    Bytes stream = text;
    stream.insert(stream.end(), huge.begin(), huge.end());
    const auto passed = passed_in_pieces(stream, piece);
    ASSERT_EQ(passed.size(), stream.size()) << piece;
    EXPECT_TRUE(std::equal(text.begin(), text.end(), passed.begin())) << piece;
    const std::size_t length_at = text.size() + 2;
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(passed[length_at + i], 0) << piece;

    for (const unsigned code : {5000u, 5001u, 65535u}) {
      Bytes closing = text;
      const auto close = client_frame(0x8, close_payload(code));
      closing.insert(closing.end(), close.begin(), close.end());
      const auto turned = passed_in_pieces(closing, piece);
      ASSERT_EQ(turned.size(), closing.size()) << code << " in reads of " << piece;
      EXPECT_EQ(close_code_of(turned, text.size() + 6), 1005u) << code << " in reads of " << piece;
    }
  }
}

}  // namespace
}  // namespace koravent::room
