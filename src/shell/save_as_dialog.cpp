#include "shell/save_as_dialog.h"

#include <gtk/gtk.h>

#include "shell/desktop_app.h"

namespace koravent::shell {
namespace {

struct Pending {
  DesktopApp* app;
  SaveAsRequest request;
  std::function<void(SaveAsOutcome)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  SaveAsOutcome outcome;
  if (response == GTK_RESPONSE_ACCEPT) {
    GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog));
    char* path = file != nullptr ? g_file_get_path(file) : nullptr;
    if (path != nullptr) {
      outcome = SaveAsOutcome{SaveAsOutcome::Kind::Chosen, path};
    } else {
      outcome.kind = SaveAsOutcome::Kind::NotLocal;
    }
    g_free(path);
    if (file != nullptr) g_object_unref(file);
  }
  try {
    pending->done(outcome);
  } catch (...) {
  }
  delete pending;
  g_object_unref(dialog);
}

gboolean open_dialog(gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  AppWindow* parent = pending->app->window(pending->request.parent_label);
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      pending->request.title.c_str(), parent != nullptr ? parent->gtk_window() : nullptr,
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
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return G_SOURCE_REMOVE;
}

}  // namespace

void NativeSaveAsDialog::ask(SaveAsRequest request, std::function<void(SaveAsOutcome)> done) {
  g_main_context_invoke(nullptr, open_dialog,
                        new Pending{&app_, std::move(request), std::move(done)});
}

}  // namespace koravent::shell
