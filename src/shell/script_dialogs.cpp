/*
 * Answers a web page's script dialogs with GTK message dialogs under a given title.
 * on_script_dialog shows the dialog and returns at once, leaving the question referenced in a
 * Pending. A button leads through on_response to answer(), which writes the result into the
 * question, closes it and drops the reference. Destroying the dialog, from on_response or along
 * with its parent, runs on_destroy, which cancels a question still open and frees the Pending.
 */
#include "shell/script_dialogs.h"

#include <string>

namespace koravent::shell {
namespace {

// One dialog on screen and the page's question it answers.
struct Pending {
  WebKitScriptDialog* question;
  // Set for a prompt only; the dialog owns the widget, so its text must be read before the dialog
  // is destroyed.
  GtkWidget* entry = nullptr;
  bool answered = false;
};

void answer(Pending& pending, bool confirmed) {
  // on_response destroys the dialog after answering, so on_destroy calls this a second time with
  // false. That call must neither overwrite the result nor drop the reference twice.
  if (pending.answered) return;
  pending.answered = true;
  switch (webkit_script_dialog_get_dialog_type(pending.question)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(pending.question, confirmed ? TRUE : FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Cancelled, the prompt gives the page null.
      if (confirmed) {
        webkit_script_dialog_prompt_set_text(pending.question,
                                             gtk_entry_get_text(GTK_ENTRY(pending.entry)));
      }
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  // The result must be set before this, since closing lets the page continue with it.
  webkit_script_dialog_close(pending.question);
  webkit_script_dialog_unref(pending.question);
}

void on_response(GtkDialog* dialog, gint response, gpointer data) {
  // Only OK confirms; Escape or the window's close button arrives as another response and counts
  // as cancelled.
  answer(*static_cast<Pending*>(data), response == GTK_RESPONSE_OK);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Closed with its window, or its window with the program: the page gets "cancelled".
void on_destroy(GtkWidget*, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  answer(*pending, false);
  delete pending;
}

GtkWidget* new_dialog(GtkWindow* parent, WebKitScriptDialog* question, Pending& pending) {
  const auto type = webkit_script_dialog_get_dialog_type(question);
  const bool asks = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  // The page's message goes through "%s", so percent signs in it are shown as text and not read as
  // a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      asks ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(question));
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Stay on Page", GTK_RESPONSE_CANCEL, "Leave Page",
                           GTK_RESPONSE_OK, nullptr);
  } else if (asks) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Cancel", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK,
                           nullptr);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "OK", GTK_RESPONSE_OK);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    pending.entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(pending.entry),
                       webkit_script_dialog_prompt_get_default_text(question));
    // Enter in the entry then triggers the default response, OK.
    gtk_entry_set_activates_default(GTK_ENTRY(pending.entry), TRUE);
    gtk_container_add(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))),
        pending.entry);
  }
  return dialog;
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* question, gpointer data) {
  const auto* title = static_cast<const std::string*>(data);
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view outside any window the topmost widget is not a window, and the dialog then gets no
  // parent.
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  auto* pending = new Pending{webkit_script_dialog_ref(question)};
  GtkWidget* dialog = new_dialog(parent, question, *pending);
  gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_destroy), pending);
  gtk_widget_show_all(dialog);
  // TRUE tells WebKit the dialog is handled, so it does not show its own.
  return TRUE;
}

void free_title(gpointer data, GClosure*) {
  delete static_cast<std::string*>(data);
}

}  // namespace

void title_script_dialogs(WebKitWebView* view, std::string_view title) {
  // The handler keeps its own copy of the title, and free_title deletes it when the handler is
  // removed.
  g_signal_connect_data(view, "script-dialog", G_CALLBACK(on_script_dialog), new std::string(title),
                        free_title, static_cast<GConnectFlags>(0));
}

}  // namespace koravent::shell
