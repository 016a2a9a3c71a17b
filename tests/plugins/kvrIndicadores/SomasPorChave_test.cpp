// Sums gathered by key must leave the scratch table as adding each value with SomarNaLinha
// does: the same rows, and the table's rounding after every addition, not once at the end.
#include "aggregation/SomasPorChave.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "aggregation/SomarNaLinha.h"
#include "nrw/ClientDataSet.h"

namespace {

using nrw::TFieldType;
using nrw::TnClientDataSet;
using nrw::Variant;

constexpr std::array<int, 2> kPosicoesChave = {0, 1};
constexpr int kPosicaoValor = 2;

std::unique_ptr<TnClientDataSet> Rascunho() {
  auto tabela = std::make_unique<TnClientDataSet>();
  tabela->AddField("Desc", TFieldType::String, 20);
  tabela->AddField("Mes", TFieldType::Integer);
  tabela->AddField("Valor", TFieldType::Decimal);
  tabela->SetIndexFieldNames("Desc;Mes");
  tabela->CreateDataSet();
  // A row there before the sums: they add to it.
  tabela->Append();
  tabela->Fields(0).SetString("INSS");
  tabela->Fields(1).SetInteger(2);
  tabela->Fields(kPosicaoValor).SetFloat(1.10);
  tabela->Post();
  return tabela;
}

std::vector<std::string> Linhas(TnClientDataSet& tabela) {
  std::vector<std::string> linhas;
  for (tabela.First(); !tabela.Eof(); tabela.Next())
    linhas.push_back(tabela.Fields(0).AsString() + " " + tabela.Fields(1).AsString() + " " +
                     std::to_string(tabela.Fields(kPosicaoValor).AsHundredths()));
  return linhas;
}

TEST(SomasPorChave, LeaveTheTableAsAddingEachValueDoes) {
  const std::vector<std::pair<std::vector<Variant>, double>> parcelas = {
      {{"FGTS", 1}, 0.005},  // each addition rounds: three of them make 0.03, not 0.02
      {{"INSS", 2}, 2.675},     {{"FGTS", 1}, 0.005},
      {{"INSS", 2.0}, 1.0 / 3},  // 2.0 is the month 2 above
      {{"FGTS", 1}, 0.005},     {{"IRRF", 12}, -7.5},
      {{"INSS", 3}, 1e6},
  };
  const auto umaAUma = Rascunho();
  for (const auto& [chave, valor] : parcelas)
    agregacao::SomarNaLinha(*umaAUma, chave, kPosicoesChave, kPosicaoValor, valor);

  const auto juntas = Rascunho();
  agregacao::SomasPorChave somas;
  for (const auto& [chave, valor] : parcelas)
    somas.Somar(chave, valor);
  somas.Gravar(*juntas, kPosicoesChave, kPosicaoValor);

  const std::vector<std::string> esperadas = {"FGTS 1 3", "INSS 2 411", "INSS 3 100000000",
                                              "IRRF 12 -750"};
  EXPECT_EQ(Linhas(*umaAUma), esperadas);
  EXPECT_EQ(Linhas(*juntas), esperadas);
}

}  // namespace
