#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace koravent::room {

// Watches the bytes a device sends on a room socket, frame by frame, for two breaches of the
// WebSocket protocol that the library lets pass: a 64-bit payload length with its top bit set,
// and a close code of 5000 or more. It turns such a frame into one the library itself fails
// with 1002 (protocol error), as the protocol asks: the length's bytes become zeros (a length
// not in its shortest form), the close code 1005 (a code no endpoint may send). Everything else
// passes unchanged. Once it has turned a frame, it looks at nothing more.
class ClientFrameCheck {
 public:
  // Looks at `size` bytes just read into `data`, changing them where needed. Answers how many
  // may go on to the library now; the rest (at most one byte: a close code's first, whose
  // second has not come) must come again first, before the next bytes read.
  std::size_t inspect(unsigned char* data, std::size_t size);

 private:
  enum class Part : std::uint8_t { first_byte, second_byte, length, mask, payload, done };

  void after_length();
  void after_payload();

  Part part_ = Part::first_byte;
  std::uint8_t opcode_ = 0;
  bool masked_ = false;
  // Length bytes still to come, and whether they are being zeroed.
  int length_bytes_ = 0;
  bool zeroing_ = false;
  std::uint64_t length_ = 0;
  std::array<unsigned char, 4> mask_{};
  int mask_bytes_ = 0;
  std::uint64_t payload_read_ = 0;
};

}  // namespace koravent::room
