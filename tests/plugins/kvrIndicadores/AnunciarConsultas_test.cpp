// The statements a run announces after building its texts are the statements it then
// executes, in the same order and with the same values, but for the original figures'
// minimum-wage lookups, which depend on the rows read; under both criteria, at every level and
// for periods that start mid-month.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frame/nrwBaseDllReg.h"
#include "nrw/Connection.h"
#include "plugins/kvrIndicadores/SmallPayroll.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace {

// The statement with its values as text, so that announced and executed compare.
std::string Described(const std::string& sql,
                      const std::vector<std::pair<std::string, nrw::Variant>>& params) {
  std::string text = sql;
  for (const auto& [name, value] : params) {
    text += "\n  " + (name[0] == ':' ? name.substr(1) : name) + "=" +
            std::to_string(static_cast<int>(value.kind())) + ":" + value.AsString();
  }
  return text;
}

// Passes every statement on to the SQLite connection and keeps what was announced and what
// was executed.
class RecordingConnection final : public nrw::Connection {
 public:
  explicit RecordingConnection(nrw::Connection& database)
      : nrw::Connection(database.Stop()), database_(database) {}

  void Announce(const std::vector<nrw::BoundStatement>& statements) override {
    for (const nrw::BoundStatement& statement : statements)
      announced.push_back(Described(statement.sql, statement.params));
  }
  std::string DateLiteral(nrw::TDateTime value) const override {
    return database_.DateLiteral(value);
  }
  std::string DateTimeLiteral(nrw::TDateTime value) const override {
    return database_.DateTimeLiteral(value);
  }
  std::string TextLiteral(std::string_view value) const override {
    return database_.TextLiteral(value);
  }

  std::vector<std::string> announced, executed;

 protected:
  nrw::TnQueryPtr ExecuteStatement(
      const std::string& sql,
      const std::vector<std::pair<std::string, nrw::Variant>>& params) override {
    executed.push_back(Described(sql, params));
    return database_.Execute(sql, params);
  }
  void BeginReadTransaction() override {}
  void EndReadTransaction() override {}

 private:
  nrw::Connection& database_;
};

TEST(AnunciarConsultas, AnnouncesEveryStatementTheRunExecutesInOrder) {
  const struct {
    const char* criterio;
    const char* quebra;
    const char* inicial;
    const char* final;
  } cases[] = {
      {"1", "1", "01/01/2025", "31/03/2025"}, {"1", "2", "01/11/2024", "31/10/2025"},
      {"1", "3", "15/03/2025", "31/08/2025"}, {"2", "1", "01/01/2025", "31/03/2025"},
      {"2", "3", "15/03/2025", "31/08/2025"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("criterion ") + c.criterio + ", level " + c.quebra + " from " +
                 c.inicial);
    nrwtest::FixtureDatabase db;
    nrwtest::WriteSmallPayroll(db);
    nrw::Connection& sqlite = db.Open();
    RecordingConnection recorder(sqlite);
    nrw::SetDefaultConnection(&recorder);
    const auto report = nrwtest::MakeReport();
    nrw::TnpqPowerParam& params = report->GetParams();
    params.SetValues("pCriterio", c.criterio);
    params.SetValues("pQuebra", c.quebra);
    params.SetValues("pDataInicial", c.inicial);
    params.SetValues("pDataFinal", c.final);

    Imprimir(report.get());
    nrw::SetDefaultConnection(&sqlite);

    std::vector<std::string> executed;
    for (const std::string& statement : recorder.executed) {
      if (statement.find("p.Compet = :pCompet") == std::string::npos)
        executed.push_back(statement);
    }
    ASSERT_GE(executed.size(), 19u);
    EXPECT_EQ(recorder.announced, executed);
  }
}

}  // namespace
