// `nrw serve` options: listen addresses, and options refused before anything listens.
#include "app/ServeCommand.h"

#include <gtest/gtest.h>

#include "NrwProcess.h"
#include "app/UsageError.h"
#include "app/WebRequest.h"
#include "app/WebServer.h"
#include "support/FixtureDatabase.h"

namespace nrw::app {
namespace {

TEST(ServeCommand, ListenAddresses) {
  const struct {
    const char* text;
    const char* host;
    int port;
  } valid[] = {
      {"127.0.0.1:8080", "127.0.0.1", 8080},
      {"localhost:0", "localhost", 0},
      {"[::1]:65535", "::1", 65535},
      {"0.0.0.0:80", "0.0.0.0", 80},
  };
  for (const auto& c : valid) {
    std::string host;
    int port = -1;
    ParseListenAddress(c.text, host, port);
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
  for (const char* text : {"", "8080", ":8080", "127.0.0.1", "127.0.0.1:", "127.0.0.1:65536",
                           "127.0.0.1:-1", "127.0.0.1:80x", "::1:8080", "[::1:8080", "[]:80"}) {
    std::string host;
    int port = 0;
    EXPECT_THROW(ParseListenAddress(text, host, port), UsageError) << text;
  }
  for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "::1"})
    EXPECT_TRUE(IsLoopback(host)) << host;
  for (const char* host : {"0.0.0.0", "10.0.0.1", "128.0.0.1", "::", "example.com", ""})
    EXPECT_FALSE(IsLoopback(host)) << host;
}

TEST(ServeCommand, BadOptionsAreRefusedBeforeAnythingListens) {
  nrwtest::FixtureDatabase database;
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--db", "/no/such/payroll.db"}, "arquivo de banco de dados não encontrado"},
      {{"--db", database.Path(), "--listen", "localhost"}, "não está na forma HOST:PORTA"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--token", "short"},
       "no mínimo 16 caracteres"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--max-runs", "0"},
       "--max-runs: no mínimo 1"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--jobs", "0"}, "--jobs"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--locale", "xx-invalid-tag-zz"},
       "--locale"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--report", "../x"},
       "nome de relatório inválido"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"serve"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const nrwtest::ProcessResult result = nrwtest::RunNrw(arguments);
    EXPECT_EQ(result.status, 2) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace nrw::app
