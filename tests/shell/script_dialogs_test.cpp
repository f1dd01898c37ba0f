/*
 * Loads small pages that call alert, confirm or prompt into a real WebKitGTK view and checks the
 * dialog that appears: its title, text and parent window, and the value the script gets back.
 * Page, dialog and test share the default main loop: the test turns it until a dialog is visible,
 * responds to the dialog, then turns it again until the page has written its answer into the
 * title. The cases run one after another in the same view, so a case has to end with no dialog
 * open.
 */
#include "shell/script_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/identity.h"
#include "shell/gtk_display.h"
#include "shell/web_view.h"

namespace koravent::shell {
namespace {

// A real web view in a window, whose page asks its question once loaded and writes the
// answer into its title.
class ScriptDialogsTest : public GtkDisplayTest {
 protected:
  void SetUp() override {
    GtkDisplayTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it is looked up here before any
    // WebKit object is made. The fields then stay null, which TearDown allows for.
    if (IsSkipped()) return;
    context_ = webkit_web_context_new_ephemeral();
    content_ = webkit_user_content_manager_new();
    settings_ = webkit_settings_new();
    view_ = new_web_view(context_, content_, settings_, false);
    title_script_dialogs(view_, config::kProductName);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
  }

  void TearDown() override {
    // The window goes first and takes the view inside it along; the fixture's own references to
    // settings, content manager and context are dropped afterwards.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    for (GObject* object : {G_OBJECT(settings_), G_OBJECT(content_), G_OBJECT(context_)}) {
      if (object != nullptr) g_object_unref(object);
    }
  }

  static gboolean keep_ticking(gpointer) { return G_SOURCE_CONTINUE; }

  // Runs the main loop until `done` holds, for at most a minute.
  static bool run_until(const std::function<bool()>& done) {
    // In microseconds of the monotonic clock, so setting the system time can neither stretch nor
    // cut the wait.
    const gint64 deadline = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    // Wakes the loop now and then, so the deadline is seen on a quiet loop too.
    const guint tick = g_timeout_add(20, keep_ticking, nullptr);
    while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    // keep_ticking never ends its own source, so without this the timer would go on firing after
    // the wait.
    g_source_remove(tick);
    // The loop ends on success and on timeout alike; asking once more tells which it was.
    return done();
  }

  static GtkMessageDialog* open_dialog() {
    GList* windows = gtk_window_list_toplevels();
    GtkMessageDialog* found = nullptr;
    for (GList* item = windows; item != nullptr; item = item->next) {
      // Hidden dialogs can still be in the list of toplevels, so only a visible one counts as
      // open.
      if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
        found = GTK_MESSAGE_DIALOG(item->data);
      }
    }
    // Frees the list alone; the windows in it belong to GTK.
    g_list_free(windows);
    return found;
  }

  std::string page_title() const {
    const char* title = webkit_web_view_get_title(view_);
    // The title is null until a page has set one, and a std::string can't be built from null.
    return title != nullptr ? title : "";
  }

  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
};

struct Case {
  const char* question;
  const char* message;
  gint response;
  const char* answer;
};

TEST_F(ScriptDialogsTest, EveryQuestionOfThePageCarriesTheProgramsNameAndGetsItsAnswer) {
  for (const Case& item : {
           Case{"alert('Programme imported as a draft.')", "Programme imported as a draft.",
                GTK_RESPONSE_OK, "undefined"},
           Case{"confirm('Delete this programme?')", "Delete this programme?", GTK_RESPONSE_OK,
                "true"},
           Case{"confirm('Delete this programme?')", "Delete this programme?", GTK_RESPONSE_CANCEL,
                "false"},
           // Closed from the window's title bar: no answer, as Cancel.
           Case{"confirm('Delete this programme?')", "Delete this programme?",
                GTK_RESPONSE_DELETE_EVENT, "false"},
           Case{"prompt('Template name', 'Sunday')", "Template name", GTK_RESPONSE_OK, "Sunday"},
           Case{"prompt('Template name', 'Sunday')", "Template name", GTK_RESPONSE_CANCEL, "null"},
       }) {
    SCOPED_TRACE(item.question);
    // The question is asked from a timer task, after the script element itself has finished.
    // Joining the result to a string turns it into text: a cancelled prompt returns null and gives
    // the title "answer:null".
    const std::string page =
        std::string("<script>setTimeout(() => { document.title = 'answer:' + ") + item.question +
        "; }, 0);</script>";
    webkit_web_view_load_html(view_, page.c_str(), "http://localhost/programmes/prg-1");
    ASSERT_TRUE(run_until([] { return open_dialog() != nullptr; }));
    GtkMessageDialog* dialog = open_dialog();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Koravent");
    gchar* text = nullptr;
    // g_object_get hands out a copy of the string, hence the g_free below.
    g_object_get(dialog, "text", &text, nullptr);
    EXPECT_STREQ(text, item.message);
    g_free(text);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(window_));
    // Emits the dialog's response signal directly, so no pointer or key event has to be faked.
    gtk_dialog_response(GTK_DIALOG(dialog), item.response);
    const std::string expected = std::string("answer:") + item.answer;
    EXPECT_TRUE(run_until([&] { return page_title() == expected; })) << page_title();
    EXPECT_EQ(open_dialog(), nullptr);
  }
}

}  // namespace
}  // namespace koravent::shell
