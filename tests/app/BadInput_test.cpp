// Bad input to the built nrw, one row per case: the exit status, the first words of the
// message, no output file left behind and the database unchanged, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "NrwProcess.h"

namespace nrwtest {
namespace {

// "{db}" stands for the demo database, "{dir}" for the test's folder.
struct BadInput {
  // Printed with a failed check, to tell which row it belongs to.
  std::string what;
  std::vector<std::string> arguments;
  int status;
  std::string message;  // the start of standard error
};

// Searches from the start again after each replacement, so `to` must not contain `from`, or the
// loop would not end. Every occurrence is replaced.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text.find(from)) != std::string::npos;)
    text.replace(at, from.size(), to);
  return text;
}

// The rows share one database, made first, but each writes into a folder of its own. The status,
// message and leftovers are checked row by row; the database is compared once, after the last row,
// so a difference there does not tell which row caused it.
TEST(BadInput, EndsWithItsStatusAndMessageLeavingNothing) {
  const TemporaryFolder data;
  const std::string database = data.File("demo.db");
  // The rows about filters, values and options need a valid database, so that the refusal comes
  // from the input under test. Without one the test stops here.
  ASSERT_EQ(RunNrw({"demo-db", "-o", database, "--employees", "12", "--companies", "1"}).status, 0);
  // Opening the stream creates the file and nothing is written to it, which leaves it at zero
  // bytes.
  std::ofstream(data.File("empty.db")).flush();
  std::ofstream(data.File("notes.db")) << "these are notes, not a database\n";
  // Read before the first row runs, as the reference for the comparison at the end.
  const std::string before = ReadFile(database);

  // Long enough to show that a message quotes just the start of a value: the row that uses it
  // expects 80 digits and an ellipsis.
  const std::string longValue(100000, '9');
  const std::string run = "run";
  // A complete command that names both a report and a trace file, so that a refused run has two
  // files it could leave behind.
  const std::vector<std::string> report = {run,           "--db",        "{db}",         "-o",
                                           "{dir}/r.txt", "--trace-sql", "{dir}/t.jsonl"};
  // Appends to a copy of the command, so one row's arguments do not reach the next.
  const auto Run = [&](std::vector<std::string> more) {
    std::vector<std::string> arguments = report;
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
  };
  // Rows built with Run add their bad input to the complete command; the others spell out a
  // command of their own. The paths of empty.db and notes.db are written in directly, because
  // these files lie in the shared folder and not in the row's "{dir}".
  const BadInput cases[] = {
      // Filters, refused by the run while it writes its statements.
      {"reversed filter range", Run({"-p", "pCodigoEmpresa=5-1"}), 2,
       "nrw: Empresas (pCodigoEmpresa): Filtro inválido em fl.CodigoEmpresa: \"5-1\" é um "
       "intervalo invertido"},
      {"filter code not a number", Run({"-p", "pCodigoEstab=1;x"}), 2,
       "nrw: Filiais (pCodigoEstab): Filtro inválido em fl.CodigoEstab: \"x\" não é um código."},
      {"filter in English", Run({"--locale", "en-US", "-p", "pClassifOrgan=01*02"}), 2,
       "nrw: Organogramas (pClassifOrgan): Invalid filter on fl.ClassifOrgan: \"01*02\": a \"*\" "
       "may only end"},
      // Values typed into the form.
      {"number above 2^31-1", Run({"-p", "pFaixaId1=99999999999"}), 2,
       "nrw: Faixa Etária 1 - de (pFaixaId1): '99999999999' está fora do intervalo (números "
       "inteiros de -2147483648 a 2147483647)"},
      {"value of 100 KB", Run({"-p", "pFaixaId2=" + longValue}), 2,
       "nrw: Faixa Etária 1 - até (pFaixaId2): '" + std::string(80, '9') + "…' está fora"},
      {"control bytes", Run({"-p", "pFaixaId3=\x1b[2J\x07"}), 2,
       "nrw: Faixa Etária 2 - de (pFaixaId3): '\\x1B[2J\\x07' não é um número inteiro"},
      {"not a whole number in English", Run({"--locale", "en-US", "-p", "pFaixaId3=1.5"}), 2,
       "nrw: Faixa Etária 2 - de (pFaixaId3): '1.5' is not a whole number"},
      {"impossible date", Run({"-p", "pDataInicial=31/02/2025"}), 2,
       "nrw: Competência Inicial (pDataInicial): '31/02/2025' não é uma data"},
      {"unknown parameter", Run({"-p", "pNaoExiste=1"}), 2,
       "nrw: parâmetro desconhecido 'pNaoExiste'"},
      {"not NAME=VALUE", Run({"-p", "=1"}), 2, "nrw: o parâmetro '=1' não está na forma"},
      {"period of thirteen months",
       Run({"-p", "pDataInicial=01/01/2024", "-p", "pDataFinal=31/01/2025"}), 2,
       "nrw: Competência Final (pDataFinal): As Competências Inicial e Final devem estar"},
      {"reversed age bands", Run({"-p", "pFaixaId1=30", "-p", "pFaixaId2=20"}), 2,
       "nrw: Faixa Etária 1 - de (pFaixaId1): A Faixa Etária 1 não pode ser superior"},
      // Options.
      {"today in year 1", Run({"--today", "0001-01-01"}), 2,
       "nrw: --today: '0001-01-01' está fora do intervalo (anos de 1901 a 9998)"},
      {"today not a date", Run({"--today", "15/01/2026"}), 2,
       "nrw: --today: '15/01/2026' não é uma data AAAA-MM-DD"},
      {"unknown locale (messages in English)", Run({"--locale", "zz-ZZ"}), 2,
       "nrw: --locale: Unknown locale 'zz-ZZ': no locale data for it"},
      {"one file named twice",
       {run, "--db", "{db}", "-o", "{dir}/s.txt", "--trace-sql", "{dir}/./s.txt"},
       2,
       "nrw: não foi possível gravar {dir}/./s.txt: é o arquivo do relatório"},
      {"output over the database",
       {run, "--db", "{db}", "-o", "{db}"},
       2,
       "nrw: não foi possível gravar {db}: é o banco de dados"},
      {"output in a missing folder",
       {run, "--db", "{db}", "-o", "{dir}/none/r.txt"},
       2,
       "nrw: não foi possível gravar {dir}/none/r.txt: a pasta {dir}/none não existe"},
      // Databases.
      {"missing database",
       {run, "--db", "{dir}/missing.db"},
       2,
       "nrw: arquivo de banco de dados não encontrado: {dir}/missing.db"},
      {"empty database file",
       {run, "--db", data.File("empty.db"), "-o", "{dir}/r.txt"},
       2,
       "nrw: " + data.File("empty.db") +
           ": não é um banco de dados da folha de pagamento (faltam as tabelas: Empresa, ESTAB,"},
      {"foreign file",
       {run, "--db", data.File("notes.db"), "-o", "{dir}/r.txt"},
       2,
       "nrw: " + data.File("notes.db") +
           ": não é um banco de dados da folha de pagamento (não é um arquivo de banco SQLite)"},
      // The demo generator.
      {"demo before 1950",
       {"demo-db", "-o", "{dir}/d.db", "--from", "1920-01"},
       2,
       "nrw: competência inválida (ano de 1950 a 2100, mês de 1 a 12)"},
      {"demo month 13",
       {"demo-db", "-o", "{dir}/d.db", "--to", "2025-13"},
       2,
       "nrw: --to: '2025-13' não é um mês AAAA-MM"},
      {"1000 companies",
       {"demo-db", "-o", "{dir}/d.db", "--companies", "1000"},
       2,
       "nrw: o número de empresas deve estar entre 1 e 999"},
      {"fewer employees than companies",
       {"demo-db", "-o", "{dir}/d.db", "--employees", "2", "--companies", "3"},
       2,
       "nrw: o número de funcionários deve estar entre o número de empresas (3) e 10000000"},
      {"negative employees",
       {"demo-db", "-o", "{dir}/d.db", "--employees", "-5"},
       2,
       "nrw: o número de funcionários deve estar entre"},
      {"demo in English",
       {"demo-db", "--locale", "en-US", "-o", "{dir}/d.db", "--companies", "0"},
       2,
       "nrw: the number of companies must be from 1 to 999"},
      {"demo over an existing file",
       {"demo-db", "-o", "{db}"},
       2,
       "nrw: {db} já existe (--force o substitui)"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    // New for each row, so whatever is found in it afterwards was left by that row's run.
    const TemporaryFolder folder;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments)
      arguments.push_back(Replaced(Replaced(argument, "{db}", database), "{dir}", folder.Path()));
    // The expected message goes through the same replacements as the arguments, since several
    // messages quote the path they were given.
    const std::string message =
        Replaced(Replaced(c.message, "{db}", database), "{dir}", folder.Path());
    const ProcessResult result = RunNrw(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    // True when standard error begins with the message; what follows it is left open.
    EXPECT_EQ(result.err.rfind(message, 0), 0u) << result.err;
    // The row with control bytes passes a real escape character, which has to come back as the
    // visible text \x1B and not reach the terminal.
    EXPECT_EQ(result.err.find('\x1b'), std::string::npos);
    // Keeps the value of 100 KB from being echoed in full.
    EXPECT_LT(result.err.size(), 1000u);
    EXPECT_EQ(result.out, "");
    // Covers the report, the trace and any temporary file of either.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{});
  }
  // Includes the row that names the database as its own output file.
  EXPECT_EQ(ReadFile(database), before);
  // The exact list also shows that no run left a journal or temporary file beside the databases.
  EXPECT_EQ(data.Entries(), (std::vector<std::string>{"demo.db", "empty.db", "notes.db"}));
}

}  // namespace
}  // namespace nrwtest
