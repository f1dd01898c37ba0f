#include "app/run.h"
#include "base/environment.h"

// The same program as `koravent`, taking its release information address and signing key from
// the environment (KORAVENT_UPDATE_ENDPOINT, KORAVENT_UPDATE_PUBKEY), loopback addresses only,
// so tests can serve and sign releases of their own.
int main() {
  return koravent::app::run(
      koravent::shell::update_sources_for_tests(koravent::process_environment()));
}
