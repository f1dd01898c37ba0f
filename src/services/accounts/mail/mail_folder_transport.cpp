/*
 * Delivers mail by writing each message as a file into a folder instead of sending it. Every
 * failure is reported as a retry, and the partial file is removed if it had been opened. The
 * sender and recipient arguments play no part here.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "services/accounts/mail/mail_transport.h"

namespace koravent::accounts {

// A mail is written under a hidden name, flushed to disk, then renamed: a reader of the
// folder sees whole .eml files only.
class MailFolderTransport final : public MailTransport {
 public:
  explicit MailFolderTransport(std::string folder) : folder_(std::move(folder)) {}

  DeliveryOutcome deliver(const std::string&, const std::string&, const std::string& message,
                          const std::string& name) override {
    const std::string partial = folder_ + "/." + name + ".partial";
    const std::string final_path = folder_ + "/" + name + ".eml";
    // O_TRUNC clears what an interrupted earlier attempt under the same name left behind.
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return {Delivery::retry, "the mail folder could not be written"};
    std::size_t written = 0;
    while (written < message.size()) {
      // write may take only part of the message, so the loop goes on from the count reached.
      const ssize_t got = ::write(fd, message.data() + written, message.size() - written);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      written += static_cast<std::size_t>(got);
    }
    // Flushed before the rename, so the final name is not given to data that has not reached the
    // disk.
    const bool whole = written == message.size() && ::fsync(fd) == 0;
    ::close(fd);
    // rename replaces an existing file of that name, so delivering the same name again leaves one
    // file.
    if (!whole || ::rename(partial.c_str(), final_path.c_str()) != 0) {
      ::unlink(partial.c_str());
      return {Delivery::retry, "the mail folder could not be written"};
    }
    return {Delivery::sent, {}};
  }

 private:
  std::string folder_;
};

std::unique_ptr<MailTransport> make_folder_transport(std::string folder) {
  return std::make_unique<MailFolderTransport>(std::move(folder));
}

}  // namespace koravent::accounts
