/*
 * Checks the bytes a text is framed with and how long the frame lives. The second test sends one
 * text to two receivers and follows its frame with a raw and a weak pointer; the inner scopes and
 * the reset end each hold in turn, so their order matters.
 */
#include "room/outgoing_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "room/room_broadcast.h"

namespace koravent::room {
namespace {

std::vector<unsigned char> bytes_of(boost::asio::const_buffer buffer) {
  const auto* data = static_cast<const unsigned char*>(buffer.data());
  return {data, data + buffer.size()};
}

TEST(OutgoingFrame, HeaderTakesTheShortestLengthFormAndThePayloadIsTheTextItself) {
  struct Case {
    std::size_t length;
    std::vector<unsigned char> header;
  };
  // 0x81 is a final text frame. The lengths sit on both sides of each change of form, 125 and 126,
  // then 65535 and 65536; the last has four different bytes, so a wrong byte order shows.
  const Case cases[] = {
      {0, {0x81, 0}},
      {125, {0x81, 125}},
      {126, {0x81, 126, 0x00, 0x7E}},
      {4096, {0x81, 126, 0x10, 0x00}},
      {65535, {0x81, 126, 0xFF, 0xFF}},
      {65536, {0x81, 127, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00}},
      {0x01020304, {0x81, 127, 0, 0, 0, 0, 0x01, 0x02, 0x03, 0x04}},
  };
  for (const auto& c : cases) {
    const auto text = std::make_shared<const std::string>(c.length, 'x');
    const OutgoingFrame frame(text);
    const auto buffers = frame.buffers();
    EXPECT_EQ(bytes_of(buffers[0]), c.header) << c.length;
    EXPECT_EQ(buffers[1].data(), text->data()) << "the text is not copied";
    EXPECT_EQ(buffers[1].size(), c.length);
  }
}

TEST(OutgoingFrame, OneFrameServesEveryReceiverAndLivesUntilTheSlowestIsDoneWithIt) {
  RoomBroadcast channel;
  auto quick = channel.subscribe(Reader::viewer, [] {});
  auto slow = channel.subscribe(Reader::viewer, [] {});
  const char* payload = nullptr;
  {
    // Built in place: moving a long string out of `+` trips GCC 12's false overflow warning.
    auto built = std::make_shared<std::string>(5000, 'a');
    built->push_back('z');
    std::shared_ptr<const std::string> text = std::move(built);
    payload = text->data();
    EXPECT_EQ(channel.send(std::move(text), server::MonotonicInstant{}), 2u);
  }
  std::weak_ptr<const OutgoingFrame> watched;
  const OutgoingFrame* first = nullptr;
  {
    const auto taken = quick->take();
    ASSERT_EQ(taken.next, RoomBroadcast::Next::Text);
    watched = taken.frame;
    first = taken.frame.get();
  }
  quick.reset();
  ASSERT_FALSE(watched.expired()) << "the slow receiver still holds it";
  {
    const auto late = slow->take();
    ASSERT_EQ(late.next, RoomBroadcast::Next::Text);
    // Equal addresses prove it is the same frame only because the weak pointer had not expired:
    // freed memory could have been used again.
    EXPECT_EQ(late.frame.get(), first) << "built once, shared";
    const auto buffers = late.frame->buffers();
    // 5,000 letters and the z make 5,001 bytes, which is 0x1389.
    EXPECT_EQ(bytes_of(buffers[0]), (std::vector<unsigned char>{0x81, 126, 0x13, 0x89}));
    EXPECT_EQ(static_cast<const char*>(buffers[1].data()), payload);
    EXPECT_EQ(static_cast<const char*>(buffers[1].data())[5000], 'z');
  }
  // The channel and the slow receiver still exist here, so neither may keep a frame once it is
  // taken.
  EXPECT_TRUE(watched.expired()) << "freed with its last holder";
}

}  // namespace
}  // namespace koravent::room
