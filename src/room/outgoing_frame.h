#pragma once

#include <array>
#include <boost/asio/buffer.hpp>
#include <cstddef>
#include <memory>
#include <string>

#include "room/backlog_ledger.h"

namespace koravent::room {

using RoomText = std::shared_ptr<const std::string>;

// A room text as a socket sends it to a device: one unmasked, unfragmented WebSocket text
// frame, its header built once and shared read-only, with the text, by every session that
// writes it. A slow session's reference keeps both alive however long it takes. Built with a
// ledger, it is charged to it for as long as it lives.
class OutgoingFrame {
 public:
  explicit OutgoingFrame(RoomText text, std::shared_ptr<BacklogLedger> ledger = nullptr);
  ~OutgoingFrame();
  OutgoingFrame(const OutgoingFrame&) = delete;
  OutgoingFrame& operator=(const OutgoingFrame&) = delete;

  const RoomText& text() const { return text_; }
  std::size_t size() const { return header_size_ + text_->size(); }
  // Header then payload, for one gathered write that copies nothing.
  std::array<boost::asio::const_buffer, 2> buffers() const {
    return {boost::asio::const_buffer(header_.data(), header_size_),
            boost::asio::const_buffer(text_->data(), text_->size())};
  }

 private:
  RoomText text_;
  std::array<unsigned char, 10> header_{};
  std::size_t header_size_ = 0;
  std::shared_ptr<BacklogLedger> ledger_;
};

using RoomFrame = std::shared_ptr<const OutgoingFrame>;

inline RoomFrame make_room_frame(RoomText text, std::shared_ptr<BacklogLedger> ledger = nullptr) {
  return std::make_shared<const OutgoingFrame>(std::move(text), std::move(ledger));
}

}  // namespace koravent::room
