// ProcessarIndicador: what each type reads from its statement, month placement by calendar
// month, the group keys of each level, the derived types 8 and 19, exact hundredths, and the
// records it appends to cdsPrincipal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/DateTime.h"
#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

using Linhas_t = std::vector<std::string>;

// Runs ProcessarIndicador on rows written to a small SQLite database and compares the whole of
// cdsPrincipal as text. A case writes its tables, opens the database, puts its own select into the
// statement fields of the report, creates cdsPrincipal and then calls the method once or several
// times. The tables have to be written before the database is opened. FQuebra has to be set before
// CriarPrincipal, because the level decides the key fields of the table, and Principal uses the
// same level to read them back.
class Indicador : public AggregationTest {
 protected:
  // Points every statement of ProcessarIndicador at `sql`.
  void TodasAsConsultas(const std::string& sql) {
    // These ten statements serve the fourteen types of the case list below, so filling them all
    // keeps the loop free of a map from type to statement.
    for (std::string* campo : {&Peer::FSQLFUNCPRIM(relatorio), &Peer::FSQLADM(relatorio),
                               &Peer::FSQLDEM(relatorio), &Peer::FSQLFUNULT(relatorio),
                               &Peer::FSQLSalarios(relatorio), &Peer::FSQLHoraFaltas(relatorio),
                               &Peer::FSQLFerias(relatorio), &Peer::FSQLAfastamento(relatorio),
                               &Peer::FSQLHoraExtras(relatorio), &Peer::FSQLSocios(relatorio)}) {
      *campo = sql;
    }
  }

  // Linhas walks to the end of the table, so cdsPrincipal has no useful current record afterwards.
  Linhas_t Principal() { return Linhas(*Peer::cdsPrincipal(relatorio), Peer::FQuebra(relatorio)); }
};

// The month identifies the date column and the hundredths the value column. Type 13 giving
// Abr=400, for instance, means DataInicialFerias (April) and CountFunc (4), while type 16 giving
// Mar=350 means Compet and Horas (3.5).
TEST_F(Indicador, EachTypeReadsItsDateAndValueColumns) {
  // One row whose date columns fall in different months and whose value columns differ, so
  // each type shows which pair it read.
  Tabela("t",
         "CodigoEmpresa, DataAdm, DataDem, Compet, DataInicialFerias, DataAfast, Valor, Horas, "
         "CountFunc, Funcs",
         {"1, '2024-01-10', '2024-02-10', '2024-03-01', '2024-04-05', '2024-05-06', 10.25, 3.5, "
          "4, 2"});
  Abrir(1);
  // Types 1 and 4 derive pData from this date, so it must be set before they run.
  Peer::ADataInicial(relatorio) = nrw::EncodeDate(2024, 1, 1);
  TodasAsConsultas("select * from t");
  // Types 1 and 4 pass pData; their text must name it.
  Peer::FSQLFUNCPRIM(relatorio) = Peer::FSQLFUNULT(relatorio) =
      "select * from t where :pData is not null";

  const std::vector<std::pair<int, Linhas_t>> casos = {
      {1, {"1 T1 Jan=1025"}},
      {2, {"1 T2 Jan=1025"}},
      {3, {"1 T3 Fev=1025"}},
      {4, {"1 T4 Jan=1025"}},
      {7, {"1 T7 Mar=1025", "1 T8 Mar=513"}},  // 10.25 / 2 = 5.125, half away from zero
      {10, {"1 T10 Mar=350"}},
      {11, {"1 T11 Mar=1025"}},
      {12, {"1 T12 Abr=1025"}},
      {13, {"1 T13 Abr=400"}},
      {14, {"1 T14 Mai=400"}},
      {15, {"1 T15 Mai=400"}},
      {16, {"1 T16 Mar=350"}},
      {17, {"1 T17 Mar=1025"}},
      {20, {"1 T19 Mar=200", "1 T20 Mar=1025"}},
  };
  // Each type gets a new cdsPrincipal: the method appends, and rows of the types before would
  // otherwise join the comparison. The calls for 7 and 20 write a second row, for 8 and 19, and
  // the index on Tipo settles which of the two is listed first.
  for (const auto& [tipo, esperado] : casos) {
    SCOPED_TRACE(tipo);
    CriarPrincipal();
    relatorio.ProcessarIndicador(tipo);
    EXPECT_EQ(Principal(), esperado);
  }
}

TEST_F(Indicador, TypesOneAndFourPassTheFirstAndLastMomentOfTheInitialMonth) {
  Tabela("t", "CodigoEmpresa, DataAdm, Valor", {"1, '2024-01-10', 1"});
  // Opened directly instead of through Abrir because the trace needs the connection; the level and
  // the criterion are therefore set by hand.
  nrw::Connection& conexao = db.Open();
  Peer::FQuebra(relatorio) = 1;
  Peer::FCriterio(relatorio) = kCriterioOriginal;
  std::vector<nrw::StatementTrace> executadas;
  // Set before the first call, so that entry 0 belongs to type 1 and entry 1 to type 4.
  conexao.SetTrace([&](const nrw::StatementTrace& s) { executadas.push_back(s); });
  // A day in mid-month with a time of day shows that both are dropped, and February of a leap year
  // shows that the last day is worked out: the 29th, not the 28th.
  Peer::ADataInicial(relatorio) = nrw::EncodeDateTime(2024, 2, 15, 10, 30, 0, 0);
  // pData twice: one value serves both.
  const std::string sql = "select * from t where :pData is not null and :pData > '2000'";
  Peer::FSQLFUNCPRIM(relatorio) = Peer::FSQLFUNULT(relatorio) = sql;

  CriarPrincipal();
  relatorio.ProcessarIndicador(1);
  relatorio.ProcessarIndicador(4);
  // The row lands in January although pData lies in February: the month comes from DataAdm of the
  // row, not from the parameter.
  EXPECT_EQ(Principal(), (Linhas_t{"1 T1 Jan=100", "1 T4 Jan=100"}));
  // Fatal on failure, because the checks below index both entries.
  ASSERT_EQ(executadas.size(), 2u);
  EXPECT_EQ(executadas[0].sql, sql);
  EXPECT_EQ(executadas[0].params,
            (std::vector<std::pair<std::string, std::string>>{{"pData", "2024-02-01"}}));
  EXPECT_EQ(
      executadas[1].params,
      (std::vector<std::pair<std::string, std::string>>{{"pData", "2024-02-29 23:59:59.999"}}));
}

// March of company 1 is 1 + 4 = 5, and May adds 2015 and 2019 to 2 + 3 = 5. The row without a date
// still counts, as 7 in December, and company 2 starts from nothing in a record of its own.
TEST_F(Indicador, CalendarMonthsOfAnyYearAddUpAndEmptyDatesLandInDecember) {
  Tabela("adm", "CodigoEmpresa, DataAdm, Valor",
         {"1, '2024-03-03', 1", "1, '2024-03-17', 4", "1, '2015-05-03', 2", "1, '2019-05-17', 3",
          "1, null, 7", "2, '2023-11-30', 1"});
  Abrir(1);
  Peer::FSQLADM(relatorio) = "select * from adm";
  CriarPrincipal();
  relatorio.ProcessarIndicador(2);
  EXPECT_EQ(Principal(), (Linhas_t{"1 T2 Mar=500 Mai=500 Dez=700", "2 T2 Nov=100"}));
}

// Each level repeats a lower key under another parent: establishment 1 in companies 1 and 2, unit
// 01 in establishments 1 and 2. At level 3 unit 02 returns after unit 01, and its April 8 must
// join the record that already holds March 4, so comparing with the previous row alone would not
// be enough.
TEST_F(Indicador, KeysOfLevelsTwoAndThreeKeepEstablishmentsAndUnitsApart) {
  struct Caso {
    int quebra;
    std::string colunas;
    std::vector<std::string> linhas;
    Linhas_t esperado;
  };
  const std::vector<Caso> casos = {
      {2,
       "CodigoEmpresa, CodigoEstab, DataAdm, Valor",
       {"1, 1, '2024-03-01', 1", "1, 2, '2024-03-01', 2", "1, 2, '2024-04-01', 3",
        "2, 1, '2024-03-01', 4"},
       {"1/1 T2 Mar=100", "1/2 T2 Mar=200 Abr=300", "2/1 T2 Mar=400"}},
      // Rows of one establishment not ordered by unit, as a statement ordered by company and
      // establishment only returns them.
      {3,
       "CodigoEmpresa, CodigoEstab, ClassifOrgan, DataAdm, Valor",
       {"1, 1, '01', '2024-03-01', 1", "1, 2, '02', '2024-03-01', 4", "1, 2, '01', '2024-03-01', 2",
        "1, 2, '02', '2024-04-01', 8"},
       {"1/1/01 T2 Mar=100", "1/2/01 T2 Mar=200", "1/2/02 T2 Mar=400 Abr=800"}},
  };
  // All tables are written in a first loop because the database is opened just once, after it. The
  // level in the name keeps the two column lists apart.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.quebra);
    const std::string tabela = "adm" + std::to_string(caso.quebra);
    Tabela(tabela, caso.colunas, caso.linhas);
  }
  db.Open();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.quebra);
    Peer::FQuebra(relatorio) = caso.quebra;
    Peer::FSQLADM(relatorio) = "select * from adm" + std::to_string(caso.quebra);
    CriarPrincipal();
    relatorio.ProcessarIndicador(2);
    EXPECT_EQ(Principal(), caso.esperado);
  }
}

// Type 8 in March is 10.25 / 3, stored as 3.42, plus 1.8333, stored as 5.25. April tells the two
// ways of rounding apart: dividing the total, 20 / 3, would give 6.67 instead of 6.66.
TEST_F(Indicador, AccumulationKeepsExactHundredthsAndRoundsEachAddition) {
  Tabela("t", "CodigoEmpresa, Compet, Valor, Horas, Funcs",
         {"1, '2024-03-01', 10.25, 0, 3", "1, '2023-03-01', 5.50, 0, 3",
          "1, '2024-04-01', 10, 0, 3", "1, '2023-04-01', 10, 0, 3"});
  Abrir(1);
  Peer::FSQLHoraFaltas(relatorio) = Peer::FSQLSalarios(relatorio) = "select * from t";
  CriarPrincipal();
  relatorio.ProcessarIndicador(11);
  relatorio.ProcessarIndicador(7);
  // Type 8 in April: 10 / 3 is stored as 3.33, and 3.33 + 3.333... as 6.66.
  EXPECT_EQ(Principal(), (Linhas_t{"1 T7 Mar=1575 Abr=2000", "1 T8 Mar=525 Abr=666",
                                   "1 T11 Mar=1575 Abr=2000"}));
}

TEST_F(Indicador, EmptyResultAddsNoRecordAndLaterCallsAppend) {
  Tabela("adm", "CodigoEmpresa, DataAdm, Valor", {"2, '2024-03-01', 1"});
  Tabela("dem", "CodigoEmpresa, DataDem, Valor", {"1, '2024-04-01', 3"});
  Abrir(1);
  Peer::FSQLADM(relatorio) = "select * from adm";
  Peer::FSQLDEM(relatorio) = "select * from dem";
  // SQLite takes 0 as false, so the statement returns no rows. The table also lacks Compet and
  // Funcs, so an empty result has to end the call before those columns are looked up.
  Peer::FSQLSalarios(relatorio) = "select * from adm where 0";
  CriarPrincipal();
  relatorio.ProcessarIndicador(7);
  EXPECT_TRUE(Peer::cdsPrincipal(relatorio)->IsEmpty());
  relatorio.ProcessarIndicador(2);
  relatorio.ProcessarIndicador(3);
  relatorio.ProcessarIndicador(7);
  // Company 1 was added by the second call but is listed first, since the index and not the order
  // of the calls decides the position.
  EXPECT_EQ(Principal(), (Linhas_t{"1 T3 Abr=300", "2 T2 Mar=100"}));
  // Each call leaves cdsPrincipal on its first record.
  relatorio.ProcessarIndicador(7);
  // Principal left the cursor at the end, so being on company 1 again is the work of the call just
  // made, even though that call added nothing.
  EXPECT_EQ(Peer::cdsPrincipal(relatorio)->FieldByName("CodigoEmpresa").AsInteger(), 1);
  EXPECT_FALSE(Peer::cdsPrincipal(relatorio)->Eof());
}

TEST_F(Indicador, MissingColumnEndsTheCallAndKeepsEarlierRecords) {
  Tabela("adm", "CodigoEmpresa, DataAdm, Valor", {"1, '2024-03-01', 1"});
  Tabela("dem", "CodigoEmpresa, DataDem, Total", {"1, '2024-04-01', 3"});
  Abrir(1);
  Peer::FSQLADM(relatorio) = "select * from adm";
  Peer::FSQLDEM(relatorio) = "select * from dem";
  CriarPrincipal();
  relatorio.ProcessarIndicador(2);
  EXPECT_THROW(relatorio.ProcessarIndicador(3), nrw::Exception);
  // The exact list also shows that the failed call left no partly filled type 3 record behind.
  EXPECT_EQ(Principal(), (Linhas_t{"1 T2 Mar=100"}));
}

TEST_F(Indicador, TypeWithoutStatementIsRefused) {
  Abrir(1);
  CriarPrincipal();
  // Types 8 and 19 do appear in cdsPrincipal, but just as by-products of 7 and 20, so asking for
  // them directly fails. Type 5 has its own step, ProcessarSexo.
  for (int tipo : {5, 6, 8, 9, 18, 19, 21})
    EXPECT_THROW(relatorio.ProcessarIndicador(tipo), nrw::Exception) << tipo;
}

}  // namespace
}  // namespace aggregationtest
