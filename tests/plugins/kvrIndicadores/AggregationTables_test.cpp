// The work tables: layouts by grouping level and structure, index order, the extra field
// added by the caller, and the group-change test ProximoMudouQuebra.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nrw/ClientDataSet.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

using nrw::TFieldType;
using nrw::TnClientDataSet;
using nrw::Variant;

// Checks the field layouts and index order that CriarTabela gives a work table, and how
// ProximoMudouQuebra steps through one. CriarTabela declares the fields and the index, the caller
// may add a field, and CreateDataSet then makes the table ready for rows. Rows are inserted by
// field position and read back in index order, so the order of the names returned here matters as
// much as the names. Both methods take the level from FQuebra at the time of the call, which lets
// a test build a table at one level and compare at another.
std::vector<std::string> NomesDosCampos(TnClientDataSet& tabela) {
  std::vector<std::string> nomes;
  for (int i = 0; i < tabela.FieldCount(); ++i)
    nomes.push_back(tabela.Fields(i).Name());
  return nomes;
}

// Calendar order is part of the expectation, because the layout cases compare complete lists of
// names.
const std::vector<std::string> kMeses = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                         "Jul", "Ago", "Set", "Out", "Nov", "Dez"};

// The first list is taken by value, so appending leaves the caller's list, such as kMeses,
// unchanged.
std::vector<std::string> Juntar(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class WorkTables : public AggregationTest {
 protected:
  // The table comes back before CreateDataSet, so that a test can still add a field of its own.
  std::unique_ptr<TnClientDataSet> Criar(int quebra, const std::string& indice, int estrutura) {
    Peer::FQuebra(relatorio) = quebra;
    std::unique_ptr<TnClientDataSet> tabela;
    relatorio.CriarTabela(tabela, indice, estrutura);
    return tabela;
  }
};

// The level puts zero to three key fields in front and the structure decides the rest: 1 has month
// columns and Tipo, 2 has one row per month with Mes and Valor, and 3 and 4 are the same two with
// Faixa after the keys. Level 0 leaves out the keys, and the unknown structure 9 leaves nothing
// but the keys.
TEST_F(WorkTables, LayoutsByLevelAndStructure) {
  const std::vector<std::string> mesesTipo = Juntar(kMeses, {"Tipo"});
  struct Caso {
    int quebra;
    int estrutura;
    std::vector<std::string> campos;
  };
  const std::vector<Caso> casos = {
      {1, 1, Juntar({"CodigoEmpresa"}, mesesTipo)},
      {2, 1, Juntar({"CodigoEmpresa", "CodigoEstab"}, mesesTipo)},
      {3, 1, Juntar({"CodigoEmpresa", "CodigoEstab", "ClassifOrgan"}, mesesTipo)},
      {1, 2, {"CodigoEmpresa", "Tipo", "Mes", "Valor"}},
      {3, 2, {"CodigoEmpresa", "CodigoEstab", "ClassifOrgan", "Tipo", "Mes", "Valor"}},
      {2, 3, Juntar({"CodigoEmpresa", "CodigoEstab", "Faixa"}, mesesTipo)},
      {3, 3, Juntar({"CodigoEmpresa", "CodigoEstab", "ClassifOrgan", "Faixa"}, mesesTipo)},
      {1, 4, {"CodigoEmpresa", "Faixa", "Tipo", "Mes", "Valor"}},
      {2, 4, {"CodigoEmpresa", "CodigoEstab", "Faixa", "Tipo", "Mes", "Valor"}},
      {0, 2, {"Tipo", "Mes", "Valor"}},
      {2, 9, {"CodigoEmpresa", "CodigoEstab"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE("level " + std::to_string(caso.quebra) + " structure " +
                 std::to_string(caso.estrutura));
    // No suffix where the table has no Tipo to index on.
    auto tabela = Criar(caso.quebra, caso.estrutura == 9 ? "" : ";Tipo", caso.estrutura);
    tabela->CreateDataSet();
    EXPECT_EQ(NomesDosCampos(*tabela), caso.campos);
  }
}

// One key, twelve months and Tipo make 14 fields. At this level the index of a month column equals
// its calendar number; each further key field shifts it by one, so at level 2 Jan is at 2.
TEST_F(WorkTables, LevelOneMonthTableHasJanAtOneAndTipoAtThirteen) {
  auto tabela = Criar(1, ";Tipo", 1);
  tabela->CreateDataSet();
  EXPECT_EQ(tabela->FieldCount(), 14);
  EXPECT_EQ(tabela->FieldIndex("Jan"), 1);
  EXPECT_EQ(tabela->FieldIndex("Dez"), 12);
  EXPECT_EQ(tabela->FieldIndex("Tipo"), 13);
}

// Level 3 with structure 4 has the three keys and Faixa in one table. It has no month columns, so
// their type is checked on a second table.
TEST_F(WorkTables, FieldTypes) {
  auto tabela = Criar(3, ";Faixa;Mes;Tipo", 4);
  tabela->CreateDataSet();
  EXPECT_EQ(tabela->FieldByName("CodigoEmpresa").DataType(), TFieldType::Integer);
  EXPECT_EQ(tabela->FieldByName("CodigoEstab").DataType(), TFieldType::Integer);
  EXPECT_EQ(tabela->FieldByName("ClassifOrgan").DataType(), TFieldType::String);
  EXPECT_EQ(tabela->FieldByName("Faixa").DataType(), TFieldType::String);
  EXPECT_EQ(tabela->FieldByName("Tipo").DataType(), TFieldType::Integer);
  EXPECT_EQ(tabela->FieldByName("Mes").DataType(), TFieldType::Integer);
  EXPECT_EQ(tabela->FieldByName("Valor").DataType(), TFieldType::Decimal);
  auto colunas = Criar(1, ";Tipo", 1);
  colunas->CreateDataSet();
  EXPECT_EQ(colunas->FieldByName("Mar").DataType(), TFieldType::Decimal);
}

// Faixa is text, so the bands sort as strings; the leading zeros of 0017 are what puts it before
// 1825.
TEST_F(WorkTables, LevelTwoBandTableIsIndexedOnKeyFaixaAndTipo) {
  auto tabela = Criar(2, ";Faixa;Tipo", 3);
  tabela->CreateDataSet();
  // Inserted out of order; the walk returns them by CodigoEmpresa, CodigoEstab, Faixa, Tipo.
  const std::vector<std::vector<Variant>> linhas = {
      {2, 1, "0017"}, {1, 2, ""}, {1, 1, "1825"}, {1, 1, ""}, {1, 1, "0017"}};
  // Each row gives the first three fields only; the months and Tipo stay empty.
  for (const auto& linha : linhas)
    tabela->InsertRecord(linha);
  std::vector<std::string> ordem;
  for (tabela->First(); !tabela->Eof(); tabela->Next()) {
    ordem.push_back(tabela->Fields(0).AsString() + "/" + tabela->Fields(1).AsString() + ":" +
                    tabela->Fields(2).AsString());
  }
  EXPECT_EQ(ordem, (std::vector<std::string>{"1/1:", "1/1:0017", "1/1:1825", "1/2:", "2/1:0017"}));
  // The full key is CodigoEmpresa, CodigoEstab, Faixa, Tipo.
  tabela->First();
  // Writes Tipo into the row that sorts first. The search with 9 must then find it and the one
  // with 6 must not, which shows that Tipo takes part in the key.
  tabela->Edit();
  tabela->FieldByName("Tipo").SetInteger(9);
  tabela->Post();
  EXPECT_TRUE(tabela->FindKey({1, 1, "", 9}));
  EXPECT_FALSE(tabela->FindKey({1, 1, "", 6}));
}

TEST_F(WorkTables, LowerCaseSuffixOrdersByTipoSexoMes) {
  // The suffix names sexo before that field exists, and in lower case. Its fields therefore cannot
  // be resolved until CreateDataSet, and their names must match without regard to case.
  auto tabela = Criar(1, ";tipo;sexo;mes", 2);
  tabela->AddField("Sexo", TFieldType::Integer);  // the extra field, added before creation
  tabela->CreateDataSet();
  // Structure 2 at level 1 fills positions 0 to 3, so the added field comes last.
  EXPECT_EQ(tabela->FieldIndex("Sexo"), 4);
  // Field order: CodigoEmpresa, Tipo, Mes, Valor, Sexo.
  const std::vector<std::vector<Variant>> linhas = {
      {1, 5, 1, 10.0, 2}, {1, 5, 3, 10.0, 1}, {1, 5, 2, 10.0, 1}, {1, 4, 12, 10.0, 2}};
  for (const auto& linha : linhas)
    tabela->InsertRecord(linha);
  std::vector<std::string> ordem;
  for (tabela->First(); !tabela->Eof(); tabela->Next()) {
    ordem.push_back(std::to_string(tabela->FieldByName("Tipo").AsInteger()) + "/" +
                    std::to_string(tabela->FieldByName("Sexo").AsInteger()) + "/" +
                    std::to_string(tabela->FieldByName("Mes").AsInteger()));
  }
  // The row of month 1 comes last because Sexo is compared before Mes: 5/2/1 follows 5/1/3. The
  // row of month 12 comes first because its Tipo is 4.
  EXPECT_EQ(ordem, (std::vector<std::string>{"4/2/12", "5/1/2", "5/1/3", "5/2/1"}));
}

// An empty month can be added to without a test for null, yet stays distinct from a stored zero;
// Linhas relies on that difference to leave out months without data.
TEST_F(WorkTables, EmptyMonthReadsAsZero) {
  auto tabela = Criar(1, ";Tipo", 1);
  tabela->CreateDataSet();
  tabela->InsertRecord({1});
  tabela->First();
  EXPECT_TRUE(tabela->FieldByName("Mar").IsNull());
  EXPECT_EQ(tabela->FieldByName("Mar").AsFloat(), 0.0);
}

TEST_F(WorkTables, CriarTabelaReplacesTheVariable) {
  std::unique_ptr<TnClientDataSet> tabela;
  Peer::FQuebra(relatorio) = 1;
  relatorio.CriarTabela(tabela, ";Tipo", 1);
  // Kept as an address to compare and not to be dereferenced: the first table is destroyed when
  // the variable takes the second.
  TnClientDataSet* primeira = tabela.get();
  relatorio.CriarTabela(tabela, ";Faixa;Tipo", 3);
  ASSERT_NE(tabela, nullptr);
  EXPECT_NE(tabela.get(), primeira);
  tabela->CreateDataSet();
  // Position 1 held Jan in the first table, so finding Faixa there shows that the new layout is in
  // place.
  EXPECT_EQ(tabela->FieldIndex("Faixa"), 1);
}

class GroupChange : public WorkTables {
 protected:
  // A level-3 month-row table holding `chaves` (company, establishment, unit), one row each.
  std::unique_ptr<TnClientDataSet> ComChaves(int quebra,
                                             const std::vector<std::vector<Variant>>& chaves) {
    // The table is built at level 3 whatever level is being tested, so that all three key columns
    // exist and a change below the tested level can be put in the data.
    Peer::FQuebra(relatorio) = 3;
    std::unique_ptr<TnClientDataSet> tabela;
    relatorio.CriarTabela(tabela, ";Tipo;Mes", 2);
    tabela->CreateDataSet();
    // The values follow the layout of structure 2: three keys, Tipo, Mes, Valor. Tipo and Mes are
    // the same in each row, so the keys alone decide the order.
    for (const auto& chave : chaves)
      tabela->InsertRecord({chave[0], chave[1], chave[2], 1, 1, 1.0});
    // From here on the level is the one under test, which ProximoMudouQuebra reads when it is
    // called.
    Peer::FQuebra(relatorio) = quebra;
    tabela->First();
    return tabela;
  }
};

// A change counts when it is in a key part the level includes. Going from 1/1/01 to 1/2/01 is no
// change at level 1 but is one at levels 2 and 3, although the unit is the same. Level 0 has no
// parts to compare, so nothing changes there.
TEST_F(GroupChange, ComparesThePartsOfTheLevel) {
  struct Caso {
    int quebra;
    std::vector<Variant> antes, depois;
    bool mudou;
  };
  const std::vector<Caso> casos = {
      {1, {1, 1, "01"}, {1, 2, "01"}, false},
      {2, {1, 1, "01"}, {1, 2, "01"}, true},
      {1, {1, 1, "01"}, {2, 1, "01"}, true},
      {2, {1, 1, "01"}, {1, 1, "02"}, false},
      {3, {1, 1, "01"}, {1, 1, "02"}, true},
      {3, {1, 1, "01"}, {1, 1, "01 "}, true},  // blanks count
      {3, {1, 1, "01"}, {1, 2, "01"}, true},
      {3, {1, 1, "01"}, {1, 1, "01"}, false},
      {0, {1, 1, "01"}, {2, 2, "02"}, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE("level " + std::to_string(caso.quebra) + " to " + caso.depois[0].AsString() + "/" +
                 caso.depois[1].AsString() + "/" + caso.depois[2].AsString());
    // The first row of a case must not sort after the second, since the table is walked in index
    // order. The case with two equal keys also needs the index to accept duplicates.
    auto tabela = ComChaves(caso.quebra, {caso.antes, caso.depois});
    EXPECT_EQ(relatorio.ProximoMudouQuebra(*tabela), caso.mudou);
    // The call has moved one row on, to the second and last, which is not yet the end of the
    // table.
    EXPECT_FALSE(tabela->Eof());
  }
}

// At the last row the answer is false, the same as for a next row in the same group. A loop that
// closes groups on true must therefore also check Eof, or it would miss the last group.
TEST_F(GroupChange, LastRowReturnsFalseAndSetsEndOfTable) {
  for (int quebra : {1, 2, 3}) {
    SCOPED_TRACE(quebra);
    // The two rows differ in all three parts, so the first call reports a change at each level.
    auto tabela = ComChaves(quebra, {{1, 1, "01"}, {2, 2, "02"}});
    EXPECT_TRUE(relatorio.ProximoMudouQuebra(*tabela));
    EXPECT_FALSE(relatorio.ProximoMudouQuebra(*tabela));
    EXPECT_TRUE(tabela->Eof());
    EXPECT_EQ(tabela->FieldByName("CodigoEmpresa").AsInteger(), 2);  // last row stays current
  }
}

}  // namespace
}  // namespace aggregationtest
