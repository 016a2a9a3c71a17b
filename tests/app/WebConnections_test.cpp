// How `nrw serve` bounds its connections so that slow or greedy clients cannot make it
// unreachable: fresh requests are answered while many slow clients hold connections.
#include <gtest/gtest.h>

#include <chrono>

#include "RunningWebServer.h"
#include "SlowClients.h"
#include "support/FixtureDatabase.h"
#include "support/TemporaryFolder.h"

namespace nrwtest {
namespace {

using namespace std::chrono_literals;
using nrw::app::WebServerSettings;

class WebConnectionsTest : public ::testing::Test {
 protected:
  WebServerSettings Settings() const {
    WebServerSettings settings;
    settings.database = database_.Path();
    settings.port = 0;
    settings.today = "2025-06-01";
    settings.presetFolder = folder_.File("presets");
    return settings;
  }

  FixtureDatabase database_;
  TemporaryFolder folder_;
};

TEST_F(WebConnectionsTest, FreshRequestsAreAnsweredWhileSlowClientsHoldConnections) {
  const RunningServer server(Settings());
  ExpectFreshRequestsAnsweredUnderSlowClients(server.Port(), /*count=*/200, /*rounds=*/12, 250ms);
}

}  // namespace
}  // namespace nrwtest
