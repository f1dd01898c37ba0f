#pragma once

#include <filesystem>
#include <functional>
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
  enum class Kind { Chosen, Cancelled, NotLocal };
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
class NativeSaveAsDialog final : public SaveAsDialog {
 public:
  explicit NativeSaveAsDialog(DesktopApp& app) : app_(app) {}
  void ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) override;

 private:
  DesktopApp& app_;
};

}  // namespace koravent::shell
