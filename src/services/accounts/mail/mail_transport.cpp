/*
 * Builds the one transport the settings name, checking a mail folder before use and passing on the
 * SMTP factory's own refusal text.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "services/accounts/mail/mail_transport.h"

namespace koravent::accounts {

Result<std::unique_ptr<MailTransport>> make_mail_transport(const MailSettings& settings) {
  const bool folder = !settings.directory.empty();
  if (folder == settings.smtp.has_value()) {
    return fail(kChooseOneMailTransport);
  }
  if (folder) {
    ::mkdir(settings.directory.c_str(), 0700);
    // The result of mkdir is not looked at, since the folder may already exist; stat and access
    // decide whether it is usable.
    struct stat info {};
    if (::stat(settings.directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        ::access(settings.directory.c_str(), W_OK) != 0) {
      return fail("The mail folder " + settings.directory + " cannot be written.");
    }
    return make_folder_transport(settings.directory);
  }
  std::string refusal;
  auto smtp = make_smtp_transport(*settings.smtp, refusal);
  if (!smtp) return fail(refusal);
  return smtp;
}

}  // namespace koravent::accounts
