#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace koravent::shell {

class DesktopApp;

struct SaveAsRequest {
  std::string title;
  std::string suggested_name;
  std::string filter_name;
  std::vector<std::string> patterns;  // "*.pdf"
  std::string parent_label;           // the window the dialog belongs to
};

struct SaveAsOutcome {
  // NoAnswer: the window could not be shown or went away without the operator's answer.
  enum class Kind { Chosen, Cancelled, NotLocal, NoAnswer };
  Kind kind = Kind::Cancelled;
  std::filesystem::path path;  // set when Chosen
};

// The operator picks where a file goes. Behind an interface so tests can script the answer.
class SaveAsDialog {
 public:
  virtual ~SaveAsDialog() = default;
  // May be called from any thread; `done` runs exactly once, on the main thread.
  virtual void ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) = 0;
};

// The desktop's own Save As window (GtkFileChooserNative), with overwrite confirmation.
// Requests still waiting when the service goes away (the program ends) are answered NoAnswer,
// so no caller waits on a window that will never answer.
class NativeSaveAsDialog final : public SaveAsDialog {
 public:
  explicit NativeSaveAsDialog(DesktopApp& app);
  ~NativeSaveAsDialog() override;
  void ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) override;

  // The answers not given yet, shared with the windows that are open or about to open.
  struct Waiting {
    std::mutex lock;
    bool closed = false;
    std::uint64_t next_id = 0;
    std::map<std::uint64_t, std::function<void(SaveAsOutcome)>> answers;
    // The callback of one request, taken out at most once; empty when already answered.
    std::function<void(SaveAsOutcome)> take(std::uint64_t id);
  };

 private:
  DesktopApp& app_;
  std::shared_ptr<Waiting> waiting_;
};

}  // namespace koravent::shell
