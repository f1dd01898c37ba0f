/*
 * Pins the table built by application_commands against a hand-written copy keyed by command name.
 * Each built entry is looked up by name and compared on argument keys and kinds, injected value
 * and mode, and its body must be callable. No command is run. Adding, renaming or changing a
 * command therefore needs a matching edit to the expected map.
 */
#include "commands/command_table.h"

#include <gtest/gtest.h>

#include <map>

namespace koravent::commands {
namespace {

using K = ArgumentKind;

// The expected side of one command. The body is left out because callables can't be compared.
struct Row {
  std::vector<ArgumentSpec> arguments;
  Injected injected;
  CommandMode mode;
};

// Order matters as well as content: the same keys listed in a different order count as a mismatch.
bool same(const std::vector<ArgumentSpec>& a, const std::vector<ArgumentSpec>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].key != b[i].key || a[i].kind != b[i].kind) return false;
  }
  return true;
}

// The page's contract with the host: every name, argument key and kind, injected value and mode.
TEST(CommandTable, HasTheTwentyCommandsWithTheirArguments) {
  // Commands that take the collaboration host are marked Injected::Host; creating a cloud room is
  // not, since it is expected to work from its arguments alone.
  const std::map<std::string_view, Row> expected{
      {"quit_app", {{}, Injected::App, CommandMode::Sync}},
      {"app_run_id", {{}, Injected::None, CommandMode::Sync}},
      {"get_pending_crash_report", {{}, Injected::None, CommandMode::Sync}},
      {"delete_pending_crash_report", {{}, Injected::None, CommandMode::Sync}},
      {"prepare_for_update_restart", {{}, Injected::None, CommandMode::Sync}},
      {"cancel_update_restart", {{}, Injected::None, CommandMode::Sync}},
      {"save_quiz_report", {{{"content", K::String}}, Injected::App, CommandMode::Sync}},
      {"save_activity_log", {{{"content", K::String}}, Injected::App, CommandMode::Sync}},
      {"save_service_report", {{{"content", K::String}}, Injected::App, CommandMode::Sync}},
      {"save_koravent_backup", {{{"content", K::String}}, Injected::App, CommandMode::Sync}},
      {"save_bundled_quiz_sample", {{{"format", K::String}}, Injected::App, CommandMode::Sync}},
      {"save_service_report_pdf",
       {{{"bytes", K::ByteArray}, {"singleService", K::Boolean}}, Injected::App,
        CommandMode::Task}},
      {"save_quiz_report_pdf", {{{"bytes", K::ByteArray}}, Injected::App, CommandMode::Task}},
      {"propresenter_request",
       {{{"host", K::String}, {"port", K::Port}, {"path", K::String}}, Injected::None,
        CommandMode::Task}},
      {"start_collaboration_room", {{}, Injected::Host, CommandMode::Task}},
      {"get_collaboration_room", {{}, Injected::Host, CommandMode::Sync}},
      {"stop_collaboration_room", {{}, Injected::Host, CommandMode::Sync}},
      {"list_collaboration_devices", {{}, Injected::Host, CommandMode::Sync}},
      {"revoke_collaboration_device", {{{"deviceId", K::String}}, Injected::Host,
                                       CommandMode::Sync}},
      {"create_cloud_collaboration_room",
       {{{"relayUrl", K::String},
         {"creationKey", K::OptionalString},
         {"organisationId", K::OptionalString},
         {"feature", K::OptionalString}},
        Injected::None,
        CommandMode::Task}},
  };

  // Declared before the table so that it outlives the commands built with it.
  OutboundHttp outbound(1);
  const auto table = application_commands(outbound);
  // The loop below walks only the built table, so a command dropped from it is caught by this
  // count.
  ASSERT_EQ(table.size(), expected.size());
  for (const auto& spec : table) {
    auto row = expected.find(spec.name);
    // Must stop the test here, because the lines below dereference row.
    ASSERT_NE(row, expected.end()) << spec.name;
    EXPECT_TRUE(same(spec.arguments, row->second.arguments)) << spec.name;
    EXPECT_EQ(spec.injected, row->second.injected) << spec.name;
    EXPECT_EQ(spec.mode, row->second.mode) << spec.name;
    // The body is a variant of callable types, and either type can be empty. The generic lambda
    // tests whichever one is held.
    EXPECT_TRUE(std::visit([](const auto& body) { return static_cast<bool>(body); }, spec.body))
        << spec.name;
    // Only a task may wait for an answer from outside the runtime.
    if (std::holds_alternative<WaitingCommandBody>(spec.body)) {
      // The rule runs one way: a Task command may still have a body that returns its result
      // directly.
      EXPECT_EQ(spec.mode, CommandMode::Task) << spec.name;
    }
  }
}

}  // namespace
}  // namespace koravent::commands
