// Errors in the middle of an aggregation step reach the caller, and the step's statement
// result and scratch table are released on the way out (the sanitizer build reports any
// leak when the test binary ends).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

class ErrosNoMeio : public AggregationTest {};

TEST_F(ErrosNoMeio, EveryStepReleasesWhatItHolds) {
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
  };
  const std::vector<Caso> casos = {
      {"indicator: value beyond 18 digits on row 2", [] {},
       [&] { relatorio.ProcessarIndicador(2); }},
      {"indicator: missing value column",
       [&] {
         Peer::FSQLDEM(relatorio) =
             "select CodigoEmpresa, CodigoEstab, ClassifOrgan, DataAdm as DataDem from t";
       },
       [&] { relatorio.ProcessarIndicador(3); }},
      {"sex: code that is not a whole number on row 2", [] {}, [&] { relatorio.ProcessarSexo(5); }},
      {"age bands: bad limit reached on row 2",
       [&] {
         for (auto [nome, valor] :
              std::vector<std::pair<const char*, const char*>>{{"pFaixaId1", "18"},
                                                               {"pFaixaId2", "40"},
                                                               {"pFaixaId3", "41"},
                                                               {"pFaixaId4", "?"}})
           Parametro(nome, valor);
       },
       [&] { relatorio.ProcessarFaixas(Peer::cdsFaixasid(relatorio), 6); }},
      {"salary bands: the minimum-wage lookup fails (no such table)", [] {},
       [&] { relatorio.ProcessarFaixas(Peer::cdsFaixasSal(relatorio), 9); }},
      {"costs: value beyond 18 digits on row 2", [] {},
       [&] { relatorio.ProcessarCustos("select * from t", 18); }},
      {"costs: missing column", [] {},
       [&] {
         relatorio.ProcessarCustos(
             "select CodigoEmpresa, CodigoEstab, ClassifOrgan, Compet, Valor from t", 18);
       }},
      {"statement the database refuses", [] {},
       [&] { relatorio.ProcessarCustos("select * from nada", 18); }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    caso.preparar();
    EXPECT_THROW(caso.passo(), nrw::Exception);
  }
}

}  // namespace
}  // namespace aggregationtest
