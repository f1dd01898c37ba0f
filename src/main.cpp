#include "app/run.h"

// host_main: the executable's entry. Command-line arguments are not used.
int main() {
  return koravent::app::run(koravent::shell::compiled_in_update_sources());
}
