#pragma once

// Phones for the load generator: WebSocket clients of 127.0.0.1, run by a small thread pool
// of their own. Each phone keeps reading and records when each numbered text arrived. Like
// phones on a church's network, each connects from an address of its own (127.1.x.y), since
// the room limits what one address may hold open.
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace koravent::bench {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

inline std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// The number after "seq": in a text, or -1.
inline long sequence_of(std::string_view text) {
  const auto at = text.find("\"seq\":");
  if (at == std::string_view::npos) return -1;
  long value = 0;
  for (auto i = at + 6; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A loopback address no phone of this run used before.
inline net::ip::address_v4 next_phone_address() {
  static std::atomic<std::uint32_t> next{0};
  const std::uint32_t n = next++ % (250 * 250);
  return net::ip::address_v4((127u << 24) | (1u << 16) | ((n / 250) << 8) | (n % 250 + 1));
}

class Phone : public std::enable_shared_from_this<Phone> {
 public:
  using OnText = std::function<void(Phone&, const std::string&)>;

  // Texts numbered n come from sender n % `senders`; order is checked per sender.
  Phone(net::io_context& context, std::string role, std::size_t expected, int receive_buffer = 0,
        std::size_t senders = 1)
      : socket_(net::make_strand(context)),
        role_(std::move(role)),
        arrivals_(expected, -1),
        last_seq_(senders, -1) {
    auto& raw = beast::get_lowest_layer(socket_).socket();
    raw.open(net::ip::tcp::v4());
    beast::error_code ignored;
    raw.bind({next_phone_address(), 0}, ignored);
    if (receive_buffer > 0) raw.set_option(net::socket_base::receive_buffer_size(receive_buffer));
  }

  // Connects and opens the socket; `done` gets the time it took, or -1.
  void open(std::uint16_t port, std::string target, bool read,
            std::function<void(std::int64_t)> done) {
    const auto started = now_ns();
    beast::get_lowest_layer(socket_).async_connect(
        net::ip::tcp::endpoint(net::ip::make_address_v4("127.0.0.1"), port),
        [self = shared_from_this(), port, target, read, done, started](beast::error_code error) {
          if (error) return done(-1);
          beast::get_lowest_layer(self->socket_).socket().set_option(net::ip::tcp::no_delay(true));
          self->socket_.async_handshake("127.0.0.1:" + std::to_string(port), target,
                                        [self, read, done, started](beast::error_code error) {
                                          if (error) return done(-1);
                                          self->socket_.text(true);
                                          if (read) self->read_next();
                                          done(now_ns() - started);
                                        });
        });
  }

  // Sends on the phone's strand and waits (at most 5 s) until the text went out.
  bool send(std::string text) {
    auto sent = std::make_shared<std::promise<bool>>();
    auto result = sent->get_future();
    net::post(socket_.get_executor(), [self = shared_from_this(), sent, text = std::move(text)] {
      auto owned = std::make_shared<std::string>(text);
      self->socket_.async_write(
          net::buffer(*owned),
          [owned, sent](beast::error_code error, std::size_t) { sent->set_value(!error); });
    });
    return result.wait_for(std::chrono::seconds(5)) == std::future_status::ready && result.get();
  }

  // Queues the text on the phone's strand, without waiting for it to go out: a phone whose
  // sends cannot go out (nobody reads) holds them.
  void send_from_strand(std::string text) {
    net::post(socket_.get_executor(),
              [self = shared_from_this(), text = std::move(text)]() mutable {
                self->send_from_handler(std::move(text));
              });
  }

  // Sends from inside a handler of this phone (no waiting).
  void send_from_handler(std::string text) {
    outbox_.push_back(std::move(text));
    if (outbox_.size() == 1) write_next();
  }

  void close() {
    net::post(socket_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      beast::get_lowest_layer(self->socket_).socket().close(ignored);
    });
  }

  void on_text(OnText handler) { on_text_ = std::move(handler); }
  const std::string& role() const { return role_; }
  std::size_t received() const { return received_.load(std::memory_order_acquire); }
  bool closed() const { return closed_.load(std::memory_order_acquire); }
  bool out_of_order() const { return out_of_order_.load(std::memory_order_acquire); }
  // When the text numbered `seq` arrived (ns), or -1. Read after received() says it is there.
  std::int64_t arrival(std::size_t seq) const { return arrivals_[seq]; }

 private:
  void read_next() {
    socket_.async_read(buffer_, [self = shared_from_this()](beast::error_code error, std::size_t) {
      if (error) {
        self->closed_.store(true, std::memory_order_release);
        return;
      }
      const auto arrived = now_ns();
      const std::string text = beast::buffers_to_string(self->buffer_.data());
      self->buffer_.consume(self->buffer_.size());
      const long seq = sequence_of(text);
      if (seq >= 0 && static_cast<std::size_t>(seq) < self->arrivals_.size()) {
        auto& last = self->last_seq_[seq % self->last_seq_.size()];
        if (seq <= last) self->out_of_order_.store(true, std::memory_order_release);
        last = seq;
        self->arrivals_[seq] = arrived;
        self->received_.fetch_add(1, std::memory_order_release);
      }
      if (self->on_text_) self->on_text_(*self, text);
      self->read_next();
    });
  }

  void write_next() {
    socket_.async_write(net::buffer(outbox_.front()),
                        [self = shared_from_this()](beast::error_code error, std::size_t) {
                          self->outbox_.pop_front();
                          if (!error && !self->outbox_.empty()) self->write_next();
                        });
  }

  websocket::stream<beast::tcp_stream> socket_;
  beast::flat_buffer buffer_;
  std::string role_;
  std::vector<std::int64_t> arrivals_;
  std::deque<std::string> outbox_;
  std::vector<long> last_seq_;
  std::atomic<std::size_t> received_{0};
  std::atomic<bool> closed_{false};
  std::atomic<bool> out_of_order_{false};
  OnText on_text_;
};

// The client side's own threads.
class PhonePool {
 public:
  explicit PhonePool(unsigned threads) : work_(net::make_work_guard(context_)) {
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { context_.run(); });
  }
  ~PhonePool() {
    work_.reset();
    context_.stop();
    for (auto& thread : threads_) thread.join();
  }
  net::io_context& context() { return context_; }

 private:
  net::io_context context_;
  net::executor_work_guard<net::io_context::executor_type> work_;
  std::vector<std::thread> threads_;
};

// Opens the phones, at most `in_flight` handshakes at a time and within 60 s in all; answers
// each one's connect time in ns (-1 when it failed or did not finish).
inline std::vector<std::int64_t> open_all(std::vector<std::shared_ptr<Phone>>& phones,
                                          const std::function<std::string(const Phone&)>& target,
                                          std::uint16_t port, std::size_t in_flight = 64) {
  struct Progress {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int64_t> times;
    std::size_t finished = 0;
  };
  auto progress = std::make_shared<Progress>();
  progress->times.assign(phones.size(), -1);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  std::size_t started = 0;
  std::unique_lock lock(progress->mutex);
  while (progress->finished < phones.size() && Clock::now() < deadline) {
    while (started < phones.size() && started - progress->finished < in_flight) {
      const auto index = started++;
      phones[index]->open(port, target(*phones[index]), true, [progress, index](std::int64_t took) {
        std::lock_guard done(progress->mutex);
        progress->times[index] = took;
        ++progress->finished;
        progress->changed.notify_all();
      });
    }
    progress->changed.wait_until(lock, deadline);
  }
  return progress->times;
}

}  // namespace koravent::bench
