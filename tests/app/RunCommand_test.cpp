// `nrw run` as a process: refused parameters and options (status 2, nothing run, nothing
// written), failed runs (status 1, no output file left) and a whole run on the demo
// database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "NrwProcess.h"
#include "support/FixtureDatabase.h"

namespace nrwtest {
namespace {

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

std::vector<std::string> Params(const std::vector<std::string>& assignments) {
  std::vector<std::string> arguments;
  for (const std::string& assignment : assignments) {
    arguments.push_back("-p");
    arguments.push_back(assignment);
  }
  return arguments;
}

const std::vector<std::string> kAgeBandsInOrder = {"pFaixaId1=0",  "pFaixaId2=17", "pFaixaId3=18",
                                                   "pFaixaId4=25", "pFaixaId5=26", "pFaixaId6=40",
                                                   "pFaixaId7=41", "pFaixaId8=99"};

class RunCommandTest : public ::testing::Test {
 protected:
  // Run arguments on the (empty) fixture database, writing into the test's folder.
  std::vector<std::string> Run(const std::vector<std::string>& more) {
    return With({"run", "--db", database_.Path(), "-o", folder_.File("report.txt"), "--trace-sql",
                 folder_.File("trace.jsonl")},
                more);
  }

  FixtureDatabase database_;
  TemporaryFolder folder_;
};

TEST_F(RunCommandTest, RefusedParametersEndWithStatus2AndWriteNothing) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"reversed age band", Params({"pFaixaId1=30", "pFaixaId2=20"}),
       "(pFaixaId1): A Faixa Etária 1 não pode ser superior a Faixa 2!"},
      {"overlapping age bands", With(Params(kAgeBandsInOrder), Params({"pFaixaId3=16"})),
       "nrw: As Faixas Etárias iniciais não podem ser inferiores que as finais anteriores!\n"},
      {"period of twelve months", Params({"pDataInicial=01/01/2024", "pDataFinal=01/01/2025"}),
       "(pDataFinal): As Competências Inicial e Final devem estar compreendidas entre 12 "
       "meses!"},
      {"final date before the initial one",
       Params({"pDataInicial=01/03/2025", "pDataFinal=01/02/2025"}),
       "Competência Final (pDataFinal): A Competência Final não pode ser anterior à Competência "
       "Inicial!"},
      {"negative band limit", Params({"pFaixaSal3=-1"}),
       "(pFaixaSal3): A Faixa Salarial 3 não pode ser negativa!"},
      // Refused by the run, not by the form: still a bad parameter, named with its caption.
      {"malformed company filter", Params({"pCodigoEmpresa=1;x"}),
       "Empresas (pCodigoEmpresa): Filtro inválido"},
      {"malformed unit filter", Params({"pClassifOrgan=01..'"}), "(pClassifOrgan): "},
      {"unknown parameter", Params({"pNaoExiste=1"}), "parâmetro desconhecido 'pNaoExiste'"},
      {"not NAME=VALUE", Params({"pQuebra"}), "'pQuebra' não está na forma NOME=VALOR"},
      {"impossible date", Params({"pDataInicial=31/02/2025"}), "'31/02/2025' não é uma data"},
      {"date in another form", Params({"pDataInicial=2025/01/01"}), "não é uma data"},
      {"band limit not a whole number", Params({"pFaixaId3=1.5"}), "'1.5' não é um número inteiro"},
      {"unknown locale", {"--locale", "zz-ZZ"}, "--locale"},
      {"malformed today", {"--today", "15/01/2026"}, "--today"},
      {"report name reaching outside",
       {"--report", "../kvrIndicadores"},
       "nome de relatório inválido"},
      {"missing plug-in",
       {"--report", "semRelatorio"},
       "não foi possível encontrar o plug-in 'semRelatorio'"},
      {"unknown format", {"--format", "ods"}, "--format"},
      {"separator of two characters",
       {"--format", "csv", "--csv-separator", ";;"},
       "--csv-separator ';;'"},
      {"quote as separator", {"--format", "csv", "--csv-separator", "\""}, "--csv-separator"},
      {"line break as separator", {"--format", "csv", "--csv-separator", "\n"}, "--csv-separator"},
      {"separator without CSV", {"--csv-separator", ";"}, "só vale para --format csv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult result = RunNrw(Run(c.arguments));
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err.rfind("nrw: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
  }
}

TEST_F(RunCommandTest, RunWithoutDataSaysSoAndSucceeds) {
  const ProcessResult result =
      RunNrw(Run(Params({"pDataInicial=01/01/2025", "pDataFinal=31/12/2025"})));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "Nenhum dado para os parâmetros informados.\n");
  EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"report.txt", "trace.jsonl"}));
}

TEST_F(RunCommandTest, MissingDatabaseIsRefusedBeforeAnythingRuns) {
  const std::string missing = folder_.File("missing.db");
  const ProcessResult result = RunNrw({"run", "--db", missing, "-o", folder_.File("report.txt")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "nrw: arquivo de banco de dados não encontrado: " + missing + "\n");
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
}

// Neither a text file nor an empty one is a payroll database: both are refused as such.
TEST_F(RunCommandTest, AFileThatIsNoPayrollDatabaseIsRefusedWithStatus2) {
  const TemporaryFolder files;
  const struct {
    std::string name, contents, reason;
  } cases[] = {
      {"text.db", "CodigoEmpresa;NomeEmpresa\n1;ACME\n", "(not a SQLite database file)"},
      {"short.db", "SQLite", "(not a SQLite database file)"},
      {"empty.db", "", "(missing tables: Empresa, ESTAB,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = files.File(c.name);
    { std::ofstream(path, std::ios::binary) << c.contents; }
    const ProcessResult result =
        RunNrw({"run", "--locale", "en-US", "--db", path, "-o", folder_.File("report.txt")});
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_EQ(result.err.rfind("nrw: " + path + ": not a payroll database " + c.reason, 0), 0u)
        << result.err;
    EXPECT_EQ(ReadFile(path), c.contents);
    EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
  }
}

TEST_F(RunCommandTest, OutputsMayNotReplaceTheDatabaseOrMissAFolder) {
  const std::vector<std::string> cases[] = {
      {"run", "--db", database_.Path(), "-o", database_.Path()},
      {"run", "--db", database_.Path(), "--trace-sql", database_.Path()},
      {"run", "--db", database_.Path(), "-o", folder_.File("none/report.txt")},
      {"run", "--db", database_.Path(), "-o", folder_.Path()},
  };
  const std::string databaseBefore = ReadFile(database_.Path());
  for (const std::vector<std::string>& arguments : cases) {
    const ProcessResult result = RunNrw(arguments);
    EXPECT_EQ(result.status, 2) << testing::PrintToString(arguments) << result.err;
  }
  EXPECT_EQ(ReadFile(database_.Path()), databaseBefore);
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
}

TEST_F(RunCommandTest, PostgresOptionsAreCheckedBeforeAnythingRuns) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  } cases[] = {
      {{"--db", "postgresql://report:s3cr3t-pw@localhost/payroll"},
       2,
       "A cadeia de conexão PostgreSQL contém uma senha; informe-a por PGPASSWORD"},
      {{"--db", "host=localhost password=s3cr3t-pw"}, 2, "PGPASSWORD"},
      {{"--db", "host=localhost nonsense=1"},
       2,
       "nrw: --db: Cadeia de conexão PostgreSQL inválida: "},
      {{"--db", "mysql://localhost/payroll"},
       2,
       "só há suporte a arquivos SQLite e a conexões postgresql://"},
      {{"--db", "host=/nonexistent", "--statement-timeout", "5 minutes"}, 2, "não é uma duração"},
      {{"--db", "host=/nonexistent", "--statement-timeout", "-1s"}, 2, "não é uma duração"},
      {{"--db", "host=/nonexistent", "--statement-timeout", "2d"}, 2, "não é uma duração"},
      {{"--db", "host=/nonexistent", "--statement-timeout", "25h"}, 2, "no máximo um dia"},
      {{"--db", "SQLITE", "--statement-timeout", "30s"}, 2, "vale só para um banco PostgreSQL"},
      // Well formed, but no server there: a failed run.
      {{"--db", "host=/nonexistent-nrw-socket dbname=payroll", "--statement-timeout", "30s"},
       1,
       "nrw: Não foi possível conectar ao servidor PostgreSQL: "},
      {{"--db", "postgresql://report@127.0.0.1:1/payroll"},
       1,
       "nrw: Não foi possível conectar ao servidor PostgreSQL: "},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"run", "-o", folder_.File("report.txt"), "--trace-sql",
                                       folder_.File("trace.jsonl")};
    for (const std::string& argument : c.arguments)
      arguments.push_back(argument == "SQLITE" ? database_.Path() : argument);
    SCOPED_TRACE(testing::PrintToString(arguments));
    const ProcessResult result = RunNrw(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("s3cr3t-pw"), std::string::npos) << result.err;
  }
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{});
}

// A run without lines still writes the CSV heads, with the locale's separator and byte order
// mark, or the chosen separator.
TEST_F(RunCommandTest, CsvFollowsTheLocaleOrTheChosenSeparator) {
  const std::string heads[] = {"Empresa",        "Nome da Empresa", "Filial",
                               "Nome da Filial", "Organograma",     "Descrição do Organograma",
                               "Tipo",           "Indicador",       "Mês",
                               "Valor"};
  const auto joined = [&](const std::string& separator) {
    std::string line;
    for (const std::string& head : heads)
      line += (line.empty() ? "" : separator) + head;
    return line + "\r\n";
  };
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } cases[] = {
      {{"--locale", "pt-BR"}, "\xEF\xBB\xBF" + joined(";")},
      {{"--locale", "en-US"}, joined(",")},
      {{"--locale", "pt-BR", "--csv-separator", "tab"}, "\xEF\xBB\xBF" + joined("\t")},
      {{"--locale", "en-US", "--csv-separator", "|"}, joined("|")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ProcessResult result = RunNrw(
        With({"run", "--db", database_.Path(), "--format", "csv", "-o", folder_.File("report.csv")},
             c.arguments));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(folder_.File("report.csv")), c.expected);
  }
}

TEST(RunCommand, DatabaseWithoutThePayrollTablesIsRefusedNamingThem) {
  const FixtureDatabase noSchema(/*withSchema=*/false);
  const TemporaryFolder folder;
  const ProcessResult result =
      RunNrw({"run", "--db", noSchema.Path(), "--today", "2026-01-15", "-p",
              "pDataInicial=01/01/2025", "-p", "pDataFinal=31/12/2025", "-o",
              folder.File("report.txt"), "--trace-sql", folder.File("trace.jsonl")});
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(result.err.rfind("nrw: " + noSchema.Path() +
                                 ": não é um banco de dados da folha de pagamento (faltam as "
                                 "tabelas: Empresa, ESTAB, Organograma,",
                             0),
            0u)
      << result.err;
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
}

// A whole run on the demo database: the report, its section trace and the statement trace.
TEST(RunCommand, RunsTheReportOnTheDemoDatabase) {
  const TemporaryFolder folder;
  const std::string database = folder.File("payroll.db");
  const ProcessResult made = RunNrw({"demo-db", "-o", database, "--employees", "60", "--companies",
                                     "2", "--seed", "7", "--from", "2024-01", "--to", "2024-12"});
  ASSERT_EQ(made.status, 0) << made.err;

  const std::vector<std::string> run = {"run",
                                        "--db",
                                        database,
                                        "--today",
                                        "2026-01-15",
                                        "-p",
                                        "pDataInicial=2024-01-01",
                                        "-p",
                                        "pDataFinal=31/12/2024",
                                        "--format",
                                        "jsonl",
                                        "-o",
                                        folder.File("report.jsonl"),
                                        "--trace-sql",
                                        folder.File("trace.jsonl")};
  const ProcessResult result = RunNrw(run);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out.empty());
  EXPECT_EQ(folder.Entries(),
            (std::vector<std::string>{"payroll.db", "report.jsonl", "trace.jsonl"}));

  std::istringstream report(ReadFile(folder.File("report.jsonl")));
  int rows = 0;
  for (std::string line; std::getline(report, line);) {
    const nlohmann::json section = nlohmann::json::parse(line);
    ASSERT_TRUE(section.contains("page") && section.contains("section")) << line;
    if (section["section"] == 11)
      ++rows;
  }
  EXPECT_GT(rows, 0) << "no indicator row printed";

  std::istringstream trace(ReadFile(folder.File("trace.jsonl")));
  int statements = 0;
  for (std::string line; std::getline(trace, line); ++statements) {
    const nlohmann::json statement = nlohmann::json::parse(line);
    EXPECT_TRUE(statement["sql"].is_string());
    EXPECT_TRUE(statement["params"].is_object());
  }
  EXPECT_GT(statements, 0);

  // The same run on standard output gives the same text.
  const ProcessResult again = RunNrw(std::vector<std::string>(run.begin(), run.end() - 4));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, ReadFile(folder.File("report.jsonl")));
}

}  // namespace
}  // namespace nrwtest
