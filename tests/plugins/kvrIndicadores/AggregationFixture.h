// Shared set-up of the aggregation tests: a report object on a host report with its default
// parameters, a small SQLite database whose tables the test writes, and a plain-text view of
// a work table for comparing whole tables at once.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/kvrIndicadores.h"
#include "nrw/ClientDataSet.h"
#include "plugins/kvrIndicadores/TestPeer.h"
#include "support/FixtureDatabase.h"
#include "support/ReportFixture.h"

namespace aggregationtest {

using Peer = TkvrIndicadoresTestPeer;

class AggregationTest : public ::testing::Test {
 protected:
  // Creates table `nome` with untyped `colunas` and one row per entry of `linhas` (SQL
  // literals separated by commas). Call before Abrir.
  void Tabela(const std::string& nome, const std::string& colunas,
              const std::vector<std::string>& linhas) {
    db.Exec("create table " + nome + " (" + colunas + ")");
    for (const std::string& linha : linhas)
      db.Exec("insert into " + nome + " values (" + linha + ")");
  }

  // Opens the database as the default connection; `quebra` is the grouping level. Most
  // cases describe the original figures; the cases of the corrected ones say so.
  void Abrir(int quebra, int criterio = kCriterioOriginal) {
    db.Open();
    Peer::FQuebra(relatorio) = quebra;
    Peer::FCriterio(relatorio) = criterio;
  }

  // cdsPrincipal as the run driver creates it.
  void CriarPrincipal() {
    relatorio.CriarTabela(Peer::cdsPrincipal(relatorio), ";Tipo", 1);
    Peer::cdsPrincipal(relatorio)->CreateDataSet();
  }

  void Parametro(const std::string& nome, const std::string& valor) {
    host->GetParams().SetValues(nome, valor);
  }

  nrwtest::FixtureDatabase db{false};
  std::unique_ptr<nrw::TnrwReport> host = nrwtest::MakeReport();
  TkvrIndicadores relatorio{*host};
};

// One line per row of a work table, in index order: the key fields of the level separated
// by "/", then "<extra>=<value>" when `extra` is given, then "T<Tipo>", then every non-empty
// month column as "<Mes>=<hundredths>". For example "1/2 Faixa=1825 T6 Mar=200 Dez=100".
inline std::vector<std::string> Linhas(nrw::TnClientDataSet& tabela, int quebra,
                                       const char* extra = nullptr) {
  static const char* const kMeses[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                       "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
  std::vector<std::string> linhas;
  for (tabela.First(); !tabela.Eof(); tabela.Next()) {
    std::string linha = std::to_string(tabela.FieldByName("CodigoEmpresa").AsInteger());
    if (quebra >= 2)
      linha += "/" + std::to_string(tabela.FieldByName("CodigoEstab").AsInteger());
    if (quebra >= 3)
      linha += "/" + tabela.FieldByName("ClassifOrgan").AsString();
    if (extra != nullptr)
      linha += std::string(" ") + extra + "=" + tabela.FieldByName(extra).AsString();
    linha += " T" + std::to_string(tabela.FieldByName("Tipo").AsInteger());
    for (const char* mes : kMeses) {
      nrw::TnField campo = tabela.FieldByName(mes);
      if (!campo.IsNull())
        linha += std::string(" ") + mes + "=" + std::to_string(campo.AsHundredths());
    }
    linhas.push_back(linha);
  }
  return linhas;
}

}  // namespace aggregationtest
