/*
 * Shows a native GTK save dialog for each request and passes the result to the caller's callback.
 * ask() files the callback in the shared Waiting under a new id and hands open_dialog to the
 * default main context; on_response turns the choice into an outcome, and answer() takes the
 * callback out and runs it. The destructor marks Waiting closed and answers what is left with
 * NoAnswer, so a dialog that responds later finds no callback to run.
 */
#include "shell/save_as_dialog.h"

#include <gtk/gtk.h>

#include "shell/desktop_app.h"

namespace koravent::shell {
namespace {

struct Pending {
  DesktopApp* app;
  std::shared_ptr<NativeSaveAsDialog::Waiting> waiting;
  std::uint64_t id;
  SaveAsRequest request;
};

void answer(Pending& pending, SaveAsOutcome outcome) {
  auto done = pending.waiting->take(pending.id);
  if (!done) return;
  // take() has released the lock by now, so the callback may call ask() again. Exceptions stop
  // here because the callers are C code in GTK, which cannot pass them on.
  try {
    done(std::move(outcome));
  } catch (...) {
  }
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  // Starts as Cancelled, which stands for any response other than ACCEPT.
  SaveAsOutcome outcome;
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    // Gives null for a file without a local path, which becomes NotLocal.
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      outcome = SaveAsOutcome{SaveAsOutcome::Kind::Chosen, path};
    } else {
      outcome.kind = SaveAsOutcome::Kind::NotLocal;
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  answer(*pending, std::move(outcome));
  delete pending;
  g_object_unref(dialog);
}

gboolean open_dialog(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  {
    // The program is ending: the request was answered already and the app may be gone.
    std::lock_guard hold(pending->waiting->lock);
    if (pending->waiting->closed) {
      delete pending;
      return G_SOURCE_REMOVE;
    }
  }
  AppWindow* parent = pending->app->window(pending->request.parent_label);
  const auto& title = pending->request.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.empty() ? nullptr : title.c_str(), parent != nullptr ? parent->gtk_window() : nullptr,
      GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, pending->request.suggested_name.c_str());
  if (!pending->request.patterns.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, pending->request.filter_name.c_str());
    for (const auto& pattern : pending->request.patterns) {
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
  // From here on_response owns `pending` and the dialog reference, and releases both.
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

}  // namespace

std::function<void(SaveAsOutcome)> NativeSaveAsDialog::Waiting::take(std::uint64_t id) {
  std::lock_guard hold(lock);
  auto found = answers.find(id);
  if (found == answers.end()) return {};
  auto done = std::move(found->second);
  answers.erase(found);
  return done;
}

NativeSaveAsDialog::NativeSaveAsDialog(DesktopApp& app)
    : app_(app), waiting_(std::make_shared<Waiting>()) {}

NativeSaveAsDialog::~NativeSaveAsDialog() {
  std::map<std::uint64_t, std::function<void(SaveAsOutcome)>> unanswered;
  {
    std::lock_guard hold(waiting_->lock);
    waiting_->closed = true;
    // Swapped out so that the callbacks run without the lock; one that calls ask() would otherwise
    // block on it.
    unanswered.swap(waiting_->answers);
  }
  for (auto& [id, done] : unanswered) {
    try {
      done(SaveAsOutcome{SaveAsOutcome::Kind::NoAnswer, {}});
    } catch (...) {
    }
  }
}

void NativeSaveAsDialog::ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) {
  std::uint64_t id = 0;
  bool closed = false;
  {
    std::lock_guard hold(waiting_->lock);
    closed = waiting_->closed;
    if (!closed) {
      id = waiting_->next_id++;
      waiting_->answers.emplace(id, std::move(done));
    }
  }
  // `done` is still intact here, as it is moved away only when not closed.
  if (closed) {
    done(SaveAsOutcome{SaveAsOutcome::Kind::NoAnswer, {}});
    return;
  }
  // Runs open_dialog at once if this thread can take the default context, otherwise from the main
  // loop.
  g_main_context_invoke(nullptr, open_dialog, new Pending{&app_, waiting_, id, std::move(request)});
}

}  // namespace koravent::shell
