#include "room/outgoing_frame.h"

namespace koravent::room {

OutgoingFrame::OutgoingFrame(RoomText text, std::shared_ptr<BacklogLedger> ledger)
    : text_(std::move(text)), ledger_(std::move(ledger)) {
  // FIN and the text opcode; a server's frames carry no mask. Lengths over 125 take the 16-bit
  // or 64-bit form, in network byte order.
  header_[0] = 0x81;
  const std::size_t length = text_->size();
  if (length < 126) {
    header_[1] = static_cast<unsigned char>(length);
    header_size_ = 2;
  } else if (length <= 0xFFFF) {
    header_[1] = 126;
    header_size_ = 4;
  } else {
    header_[1] = 127;
    header_size_ = 10;
  }
  for (std::size_t i = header_size_; i > 2; --i) {
    header_[i - 1] = static_cast<unsigned char>(length >> (8 * (header_size_ - i)));
  }
  if (ledger_) ledger_->charge(size());
}

OutgoingFrame::~OutgoingFrame() {
  if (ledger_) ledger_->refund(size());
}

}  // namespace koravent::room
