// `nrw serve` under the slow-client attack at full length: 200 connections sending a header
// line every 3 s for a minute, while a fresh request after each round is answered within a
// second. A minute of wall time, so it runs with the end-to-end tests (release build only).
#include <gtest/gtest.h>

#include <chrono>

#include "RunningWebServer.h"
#include "SlowClients.h"
#include "support/FixtureDatabase.h"
#include "support/TemporaryFolder.h"

namespace nrwtest {
namespace {

TEST(WebLoad, FreshRequestsAreAnsweredWhile200SlowClientsHoldConnectionsForAMinute) {
  FixtureDatabase database;
  TemporaryFolder folder;
  nrw::app::WebServerSettings settings;
  settings.database = database.Path();
  settings.port = 0;
  settings.today = "2025-06-01";
  settings.presetFolder = folder.File("presets");
  const RunningServer server(settings);
  ExpectFreshRequestsAnsweredUnderSlowClients(server.Port(), /*count=*/200, /*rounds=*/20,
                                              std::chrono::seconds(3));
}

}  // namespace
}  // namespace nrwtest
