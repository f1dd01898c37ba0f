/*
 * Walks the raw bytes of WebSocket frames as a state machine and rewrites two things in place, a
 * 64-bit length with its top bit set and a close code of 5000 or more, into values the library
 * refuses itself. Its state lasts between calls, so a frame may be split across buffers. The
 * result is how many bytes are finished with; when it falls short of `size`, the byte left over
 * must come again at the front of the next call.
 */
#include "room/client_frame_check.h"

#include <algorithm>

namespace koravent::room {
namespace {

constexpr std::uint8_t kCloseOpcode = 0x8;
// Codes from here on are no close code the protocol knows.
constexpr unsigned kFirstUndefinedCode = 5000;
// A code no endpoint may send in a close frame, which the library refuses with 1002.
constexpr unsigned kNeverSentCode = 1005;

}  // namespace

std::size_t ClientFrameCheck::inspect(unsigned char* data, std::size_t size) {
  std::size_t at = 0;
  // No step here leaves `done`: from then on every byte passes unread.
  while (at < size && part_ != Part::done) {
    unsigned char& byte = data[at];
    switch (part_) {
      case Part::first_byte:
        opcode_ = byte & 0x0F;
        part_ = Part::second_byte;
        ++at;
        break;
      case Part::second_byte: {
        masked_ = (byte & 0x80) != 0;
        const unsigned short_length = byte & 0x7F;
        length_ = short_length;
        // 126 announces a two-byte length and 127 an eight-byte one; a smaller value is the length
        // itself.
        length_bytes_ = short_length == 126 ? 2 : short_length == 127 ? 8 : 0;
        ++at;
        if (length_bytes_ > 0) {
          length_ = 0;
          part_ = Part::length;
        } else {
          after_length();
        }
        break;
      }
      case Part::length:
        // The 64-bit form's top bit must be clear.
        if (length_bytes_ == 8 && (byte & 0x80) != 0) zeroing_ = true;
        // The count is 8 only at the first length byte, so the test above sees the top bit alone;
        // the flag then clears all eight bytes, even across calls.
        if (zeroing_) byte = 0;
        length_ = (length_ << 8) | byte;
        ++at;
        if (--length_bytes_ == 0) {
          if (zeroing_) {
            part_ = Part::done;  // the library fails the connection on this length
          } else {
            after_length();
          }
        }
        break;
      case Part::mask:
        // The count runs from 4 down to 1, filling indexes 0 to 3 in order.
        mask_[4 - mask_bytes_] = byte;
        ++at;
        if (--mask_bytes_ == 0) {
          payload_read_ = 0;
          part_ = length_ == 0 ? Part::first_byte : Part::payload;
        }
        break;
      case Part::payload:
        // A close payload under two bytes holds no full code and is skipped like other payload.
        if (opcode_ == kCloseOpcode && payload_read_ == 0 && length_ >= 2) {
          // The close code's two bytes are judged together.
          if (at + 1 >= size) return at;
          const auto high = static_cast<unsigned>(data[at] ^ mask_[0]);
          const auto low = static_cast<unsigned>(data[at + 1] ^ mask_[1]);
          if (((high << 8) | low) >= kFirstUndefinedCode) {
            // Masked again with the frame's own key, so that unmasking yields 0x03 0xED, which is
            // 1005.
            data[at] = static_cast<unsigned char>((kNeverSentCode >> 8) ^ mask_[0]);
            data[at + 1] = static_cast<unsigned char>((kNeverSentCode & 0xFF) ^ mask_[1]);
            part_ = Part::done;
            return size;
          }
          at += 2;
          payload_read_ += 2;
          after_payload();
          break;
        }
        {
          // A payload may run past this buffer: with 10 bytes left and 4 here, 4 are skipped and
          // the next call goes on with 6.
          const std::uint64_t left = length_ - payload_read_;
          const auto skipped = static_cast<std::size_t>(
              std::min<std::uint64_t>(left, static_cast<std::uint64_t>(size - at)));
          at += skipped;
          payload_read_ += skipped;
          after_payload();
        }
        break;
      case Part::done:
        break;
    }
  }
  return size;
}

void ClientFrameCheck::after_length() {
  if (masked_) {
    mask_bytes_ = 4;
    part_ = Part::mask;
  } else {
    // A zero key makes the XOR above change nothing and clears the key of an earlier frame.
    mask_ = {};
    payload_read_ = 0;
    part_ = length_ == 0 ? Part::first_byte : Part::payload;
  }
}

void ClientFrameCheck::after_payload() {
  // An unfinished payload keeps its state; a finished one makes the next byte a new frame's first.
  if (payload_read_ >= length_) part_ = Part::first_byte;
}

}  // namespace koravent::room
