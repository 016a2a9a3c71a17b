// Errors in the middle of an aggregation step reach the caller with the message of their
// fault, and the step's statement result and scratch table are released on the way out (the
// sanitizer build reports any leak when the test binary ends).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

// Drives the aggregation steps into errors and checks how each message begins. The cases run in
// order on one report and one database, so each also shows that the report can still be used after
// the failure before it. Statements and parameters set by a case's preparar stay in force for the
// cases that follow.
class ErrosNoMeio : public AggregationTest {};

TEST_F(ErrosNoMeio, EveryStepReleasesWhatItHolds) {
  // The first row is good and the second carries the faults: 'M' as a sex code and 1e20 as a
  // value. A step that fails on row 2 has already opened its result and taken in a row, so it has
  // something to release.
  Tabela("t",
         "CodigoEmpresa, CodigoEstab, ClassifOrgan, Compet, DataAdm, DataNasc, Sexo, Valor, "
         "CodigoEvento, CodigoEstrut, CodigoProced",
         {"1, 1, '01', '2024-01-01', '2024-01-01', '1990-01-01', 1, 10, 1, '', 0",
          "1, 1, '02', '2024-02-01', '2024-02-01', '1960-01-01', 'M', 1e20, 1, '', 0"});
  Abrir(3);
  Parametro("pDataEmissao", "15/01/2026");
  Peer::FSQLADM(relatorio) = Peer::FSQLSEXO(relatorio) = Peer::FSQLIdade(relatorio) =
      Peer::FSQLFaixaSalarial(relatorio) = "select * from t";
  CriarPrincipal();

  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::function<void()> passo;
    std::string mensagem;  // how the error's message begins
  };
  // With 2 of the 18 digits used for decimals, 16 remain for the whole part, and 1e20 needs 21.
  const std::string alemDe18Digitos =
      "Value 1e+20 exceeds the 18 digits (2 decimals) of field 'Valor'";
  const std::vector<Caso> casos = {
      {"indicator: value beyond 18 digits on row 2", [] {},
       [&] { relatorio.ProcessarIndicador(2); }, alemDe18Digitos},
      {"indicator: missing value column",
       [&] {
         Peer::FSQLDEM(relatorio) =
             "select CodigoEmpresa, CodigoEstab, ClassifOrgan, DataAdm as DataDem from t";
       },
       [&] { relatorio.ProcessarIndicador(3); }, "Field 'Valor' not found"},
      {"sex: code that is not a whole number on row 2", [] {}, [&] { relatorio.ProcessarSexo(5); },
       "'M' is not a valid integer value"},
      {"age bands: bad limit reached on row 2",
       [&] {
         // At the emission date the first row is 36 years old and stops at the band 18 to 40. The
         // second is 66, goes on to the next band and meets the "?".
         for (auto [nome, valor] :
              std::vector<std::pair<const char*, const char*>>{{"pFaixaId1", "18"},
                                                               {"pFaixaId2", "40"},
                                                               {"pFaixaId3", "41"},
                                                               {"pFaixaId4", "?"}})
           Parametro(nome, valor);
       },
       [&] { relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6); },
       "'?' is not a valid integer value"},
      {"salary bands: the minimum-wage lookup fails (no such table)", [] {},
       [&] { relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9); },
       "SQLite: no such table: CalculoEvento"},
      {"costs: value beyond 18 digits on row 2", [] {},
       [&] { relatorio.ProcessarCustos("select * from t", 18); }, alemDe18Digitos},
      {"costs: missing column", [] {},
       [&] {
         relatorio.ProcessarCustos(
             "select CodigoEmpresa, CodigoEstab, ClassifOrgan, Compet, Valor from t", 18);
       },
       "Field 'CodigoEvento' not found"},
      {"statement the database refuses", [] {},
       [&] { relatorio.ProcessarCustos("select * from nada", 18); }, "SQLite: no such table: nada"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // Runs outside the try, so an error in the preparation can't pass for the expected one.
    caso.preparar();
    try {
      caso.passo();
      ADD_FAILURE() << "no error";
    } catch (const nrw::Exception& erro) {
      EXPECT_EQ(std::string(erro.what()).substr(0, caso.mensagem.size()), caso.mensagem)
          << erro.what();
    }
  }
}

}  // namespace
}  // namespace aggregationtest
