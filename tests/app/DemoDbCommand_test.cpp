// `nrw demo-db`: refused options and an existing file, and a database written on request.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "NrwProcess.h"

namespace nrwtest {
namespace {

TEST(DemoDbCommand, RefusesBadMonthsAndAnExistingFile) {
  const TemporaryFolder folder;
  const std::string existing = folder.File("existing.db");
  std::ofstream(existing) << "keep me";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"-o", folder.File("a.db"), "--from", "2024-13"}, "--from: '2024-13' não é um mês"},
      {{"-o", folder.File("a.db"), "--to", "2024"}, "--to: '2024' não é um mês"},
      {{"-o", folder.File("a.db"), "--from", "2025-01", "--to", "2024-12"}, "é anterior a --from"},
      {{"-o", folder.File("a.db"), "--employees", "0"}, "número de funcionários"},
      {{"-o", folder.File("none/a.db")}, "não existe"},
      {{"-o", existing}, "já existe (--force o substitui)"},
      {{}, "informe -o ARQUIVO (SQLite) ou --db postgresql://"},
      {{"--db", "payroll.db"}, "--db: não é uma conexão PostgreSQL"},
      {{"--db", "postgresql://u:s3cr3t-pw@localhost/payroll"}, "PGPASSWORD"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"demo-db"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ProcessResult result = RunNrw(arguments);
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("s3cr3t-pw"), std::string::npos) << result.err;
  }
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"existing.db"});
  EXPECT_EQ(ReadFile(existing), "keep me");
}

TEST(DemoDbCommand, WritesTheSameDatabaseForTheSameOptions) {
  const TemporaryFolder folder;
  const std::vector<std::string> options{"--employees", "30",     "--companies", "2",    "--seed",
                                         "5",           "--from", "2024-06",     "--to", "2025-05"};
  for (const char* name : {"a.db", "b.db"}) {
    std::vector<std::string> arguments{"demo-db", "-o", folder.File(name)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProcessResult result = RunNrw(arguments);
    ASSERT_EQ(result.status, 0) << result.err;
  }
  const std::string first = ReadFile(folder.File("a.db"));
  EXPECT_EQ(first.rfind("SQLite format 3", 0), 0u);
  EXPECT_EQ(first, ReadFile(folder.File("b.db")));

  // --force replaces an existing file.
  std::vector<std::string> again{"demo-db", "-o", folder.File("a.db"), "--force"};
  again.insert(again.end(), options.begin(), options.end());
  EXPECT_EQ(RunNrw(again).status, 0);
  EXPECT_EQ(ReadFile(folder.File("a.db")), first);
}

}  // namespace
}  // namespace nrwtest
