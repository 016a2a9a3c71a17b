// `nrw serve` options: listen addresses, options refused before anything listens, and a
// server process keeping its runs' files in a private folder that goes when it is stopped.
#include "app/ServeCommand.h"

#include <signal.h>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "NrwProcess.h"
#include "OneEmployeePayroll.h"
#include "app/UsageError.h"
#include "app/UsersFile.h"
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
  const nrwtest::TemporaryFolder users;
  nrw::app::SaveUsersFile(users.File("u.json"), {});
  std::ofstream(users.File("c.pem")) << "not a certificate\n";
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
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--keep-runs", "0"},
       "--keep-runs: no mínimo 1"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--jobs", "0"}, "--jobs"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--locale", "xx-invalid-tag-zz"},
       "--locale"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--report", "../x"},
       "nome de relatório inválido"},
      // Sign-in needs TLS off the loopback address, and comes alone.
      {{"--db", database.Path(), "--listen", "0.0.0.0:0", "--users", users.File("u.json")},
       "atravessariam a rede em texto aberto"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--users", users.File("u.json"),
        "--token", "0123456789abcdef0123"},
       "--token e --users não andam juntos"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--tls-cert", users.File("c.pem")},
       "--tls-cert e --tls-key andam juntos"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--audit", users.File("a.jsonl")},
       "--audit exige --users"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--users", users.File("u.json"),
        "--session-idle", "10s"},
       "--session-idle: no mínimo 1min"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--users", users.File("none.json")},
       "não foi possível abrir o arquivo de usuários"},
      {{"--db", database.Path(), "--listen", "127.0.0.1:0", "--users", users.File("u.json"),
        "--tls-cert", users.File("c.pem"), "--tls-key", users.File("c.pem")},
       "--tls-cert"},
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

TEST(ServeCommand, RunFilesLiveInAPrivateFolderThatGoesWithTheServer) {
  namespace fs = std::filesystem;
  nrwtest::FixtureDatabase database;
  nrwtest::WriteOneEmployee(database);
  const nrwtest::TemporaryFolder temporary;
  const nrwtest::TemporaryFolder config;
  nrwtest::BackgroundNrw serve({"serve", "--db", database.Path(), "--listen", "127.0.0.1:0",
                                "--today", "2025-06-01", "--keep-runs", "1", "--jobs", "1"},
                               {"TMPDIR=" + temporary.Path(), "XDG_CONFIG_HOME=" + config.Path()});
  const std::string line = serve.ReadLine();
  const size_t colon = line.rfind(':');
  ASSERT_NE(line.find("http://127.0.0.1:"), std::string::npos) << line;
  const int port = std::stoi(line.substr(colon + 1));

  const std::vector<std::string> entries = temporary.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].rfind("nrw-serve-", 0), 0u) << entries[0];
  const fs::path folder = fs::path(temporary.Path()) / entries[0];
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);

  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(20, 0);
  const auto runReport = [&] {
    const auto form = client.Get("/");
    EXPECT_TRUE(form);
    const std::string cookie = form->get_header_value("Set-Cookie");
    const std::string field = "name=\"_csrf\" value=\"";
    const size_t value = form->body.find(field) + field.size();
    const auto started =
        client.Post("/run", {{"Cookie", cookie.substr(0, cookie.find(';'))}},
                    "_csrf=" + form->body.substr(value, form->body.find('"', value) - value) +
                        "&pQuebra=3&pDataInicial=01/01/2024&pDataFinal=01/12/2024",
                    "application/x-www-form-urlencoded");
    EXPECT_TRUE(started);
    EXPECT_EQ(started->status, 303) << started->body;
    const std::string run = started->get_header_value("Location");
    for (int poll = 0; poll < 400; ++poll) {
      const auto progress = client.Get((run + "/progress").c_str());
      if (progress && nlohmann::json::parse(progress->body)["state"] != "running")
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return run;
  };
  const std::string first = runReport();
  const fs::path firstFolder = folder / first.substr(first.rfind('/') + 1);
  for (const char* file :
       {"report.pdf", "report.xlsx", "report.csv", "report.html", "report.txt", "report.jsonl"})
    EXPECT_TRUE(fs::is_regular_file(firstFolder / file)) << file;
  const auto text = client.Get((first + "/report.txt").c_str());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->status, 200);
  EXPECT_EQ(text->body, nrwtest::ReadFile((firstFolder / "report.txt").string()));
  EXPECT_NE(text->body.find("Alfa"), std::string::npos);

  // --keep-runs 1: the next finished run takes the first one's place, files and all.
  const std::string second = runReport();
  const auto gone = client.Get(first.c_str());
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->status, 404);
  EXPECT_FALSE(fs::exists(firstFolder));
  EXPECT_TRUE(fs::exists(folder / second.substr(second.rfind('/') + 1) / "report.pdf"));

  EXPECT_EQ(serve.Stop(SIGTERM), 128 + SIGTERM);
  EXPECT_TRUE(temporary.Entries().empty());
}

}  // namespace
}  // namespace nrw::app
