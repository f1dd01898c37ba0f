/*
 * Runs the context build on a second thread and passes the result back through a job on the
 * caller's stack. The caller waits in the join, so the job outlives the thread and is complete
 * when it is read.
 */
#include "app/context_thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace koravent::app {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct Job {
  const config::AssetTable* table;
  std::optional<config::GeneratedContext> context;
};

// An exception that left a thread's start function would end the process through terminate, so a
// failed build is handed over as an empty context.
void* build(void* data) {
  auto* job = static_cast<Job*>(data);
  try {
    job->context = config::build_generated_context(*job->table);
  } catch (...) {
    job->context.reset();
  }
  return nullptr;
}

[[noreturn]] void fatal(const char* message) {
  std::fprintf(stderr, "%s\n", message);
  std::exit(101);
}

}  // namespace

config::GeneratedContext build_context_on_large_stack(const config::AssetTable& table) {
  Job job{&table, std::nullopt};
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attributes, build, &job) != 0) {
    fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (!job.context) fatal("the generated application context panicked during creation");
  return std::move(*job.context);
}

}  // namespace koravent::app
