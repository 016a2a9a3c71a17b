// Consolidar: a work table summed into a coarser level, month by month, by group, type and
// extra field; months without a value stay empty; a type maps to another or is left out;
// level 0 holds the whole table in one group.
#include "aggregation/Consolidar.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "nrw/ClientDataSet.h"
#include "nrw/Exception.h"

namespace {

using nrw::TFieldType;
using nrw::TnClientDataSet;

// A level-3 cost table: key fields, Desc, the twelve months, Tipo.
std::unique_ptr<TnClientDataSet> Custos() {
  auto tabela = std::make_unique<TnClientDataSet>();
  tabela->AddField("CodigoEmpresa", TFieldType::Integer);
  tabela->AddField("CodigoEstab", TFieldType::Integer);
  tabela->AddField("ClassifOrgan", TFieldType::String, 25);
  tabela->AddField("Desc", TFieldType::String, 40);
  for (const char* mes :
       {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"})
    tabela->AddField(mes, TFieldType::Decimal);
  tabela->AddField("Tipo", TFieldType::Integer);
  tabela->SetIndexFieldNames("CodigoEmpresa;CodigoEstab;ClassifOrgan;Desc;Tipo");
  tabela->CreateDataSet();
  // Company, establishment, unit, Desc, January, February, Tipo; February empty when 0.
  const std::vector<std::tuple<int, int, const char*, const char*, double, double, int>> linhas = {
      {1, 1, "01", "INSS", 10.10, 1.00, 18}, {1, 1, "02", "INSS", 0.20, 0, 18},
      {1, 2, "01", "INSS", 5.00, 0, 18},     {1, 1, "01", "FGTS", 3.00, 0, 18},
      {2, 1, "01", "INSS", 7.00, 0, 18},     {1, 1, "01", "Outros", 1.00, 0, 99},
  };
  for (const auto& [empresa, estab, unidade, desc, jan, fev, tipo] : linhas) {
    tabela->Append();
    tabela->FieldByName("CodigoEmpresa").SetInteger(empresa);
    tabela->FieldByName("CodigoEstab").SetInteger(estab);
    tabela->FieldByName("ClassifOrgan").SetString(unidade);
    tabela->FieldByName("Desc").SetString(desc);
    tabela->FieldByName("Jan").SetFloat(jan);
    if (fev != 0)
      tabela->FieldByName("Fev").SetFloat(fev);
    tabela->FieldByName("Tipo").SetInteger(tipo);
    tabela->Post();
  }
  return tabela;
}

// Each row as its key, Desc, Tipo, January in hundredths and whether February is empty.
std::vector<std::string> Linhas(TnClientDataSet& tabela, int nivel) {
  std::vector<std::string> linhas;
  for (tabela.First(); !tabela.Eof(); tabela.Next()) {
    std::string linha;
    if (nivel >= 1)
      linha += std::to_string(tabela.FieldByName("CodigoEmpresa").AsInteger()) + " ";
    if (nivel >= 2)
      linha += std::to_string(tabela.FieldByName("CodigoEstab").AsInteger()) + " ";
    linha += tabela.FieldByName("Desc").AsString() + " " +
             std::to_string(tabela.FieldByName("Tipo").AsInteger()) + " " +
             std::to_string(tabela.FieldByName("Jan").AsHundredths()) + " " +
             (tabela.FieldByName("Fev").IsNull() ? "-" : tabela.FieldByName("Fev").AsString());
    linhas.push_back(linha);
  }
  return linhas;
}

TEST(Consolidar, SumsEachCoarserGroupTypeAndExtraFieldMonthByMonth) {
  const auto origem = Custos();
  const auto semOutros = [](int tipo) { return tipo == 99 ? 0 : tipo; };
  struct Caso {
    int nivel;
    std::vector<std::string> linhas;
  } const casos[] = {
      {2, {"1 1 FGTS 18 300 -", "1 1 INSS 18 1030 1.00", "1 2 INSS 18 500 -", "2 1 INSS 18 700 -"}},
      {1, {"1 FGTS 18 300 -", "1 INSS 18 1530 1.00", "2 INSS 18 700 -"}},
      {0, {"FGTS 18 300 -", "INSS 18 2230 1.00"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nivel);
    const auto destino =
        agregacao::Consolidar(*origem, 3, caso.nivel, ";Desc;Tipo", "Desc", semOutros);
    EXPECT_EQ(Linhas(*destino, caso.nivel), caso.linhas);
    // Its key fields are the level's, then the source's own fields.
    EXPECT_EQ(destino->FindField("ClassifOrgan"), -1);
    EXPECT_EQ(destino->FindField("CodigoEstab") >= 0, caso.nivel >= 2);
    EXPECT_EQ(destino->FieldCount(), caso.nivel + 14);
  }
  // A type may be summed under another.
  const auto retipado = agregacao::Consolidar(*origem, 3, 1, ";Desc;Tipo", "Desc",
                                              [](int tipo) { return tipo == 99 ? 5 : 0; });
  EXPECT_EQ(Linhas(*retipado, 1), (std::vector<std::string>{"1 Outros 5 100 -"}));
}

TEST(Consolidar, RefusesALevelThatIsNotCoarser) {
  const auto origem = Custos();
  EXPECT_THROW(agregacao::Consolidar(*origem, 2, 3, ";Tipo", nullptr, [](int t) { return t; }),
               nrw::Exception);
}

}  // namespace
