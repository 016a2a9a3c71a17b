// ProcessarSexo: one cdsSexo record per group and sex, lower sex code first, with the counts
// of each calendar month.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nrw/Exception.h"
#include "plugins/kvrIndicadores/AggregationFixture.h"

namespace aggregationtest {
namespace {

using Linhas_t = std::vector<std::string>;

class Sexo : public AggregationTest {
 protected:
  Linhas_t Resultado() {
    return Linhas(*Peer::cdsSexo(relatorio), Peer::FQuebra(relatorio), "Sexo");
  }
};

TEST_F(Sexo, OneRecordPerGroupAndSexLowerCodeFirst) {
  Tabela("s", "CodigoEmpresa, Sexo, Compet, Valor",
         {// group 1: sex 2 comes first in the statement, both sexes in March
          "1, 2, '2024-03-01', 5", "1, 1, '2024-03-01', 7", "1, 2, '2024-04-01', 6",
          // two competences of March (different years) add up
          "1, 1, '2023-03-01', 1",
          // group 2 has only sex 2, like the last record of group 1
          "2, 2, '2024-03-01', 3"});
  Abrir(1);
  Peer::FSQLSEXO(relatorio) = "select * from s";
  relatorio.ProcessarSexo(5);
  EXPECT_EQ(Resultado(), (Linhas_t{"1 Sexo=1 T5 Mar=800", "1 Sexo=2 T5 Mar=500 Abr=600",
                                   "2 Sexo=2 T5 Mar=300"}));
  // The printer finds a group's first record by the group key alone.
  ASSERT_TRUE(Peer::cdsSexo(relatorio)->FindKey({1}));
  EXPECT_EQ(Peer::cdsSexo(relatorio)->FieldByName("Sexo").AsInteger(), 1);
}

TEST_F(Sexo, GroupOfOneSexGetsOneRecord) {
  Tabela("s", "CodigoEmpresa, Sexo, Compet, Valor",
         {"1, 1, '2024-01-01', 2", "1, 1, '2024-02-01', 3"});
  Abrir(1);
  Peer::FSQLSEXO(relatorio) = "select * from s";
  relatorio.ProcessarSexo(5);
  EXPECT_EQ(Resultado(), (Linhas_t{"1 Sexo=1 T5 Jan=200 Fev=300"}));
}

TEST_F(Sexo, LevelThreeKeepsOneUnitUnderTwoEstablishmentsApart) {
  Tabela("s", "CodigoEmpresa, CodigoEstab, ClassifOrgan, Sexo, Compet, Valor",
         {"1, 1, '01.01', 1, '2024-03-01', 2", "1, 2, '01.01', 1, '2024-03-01', 3",
          "1, 2, '01.02', 1, '2024-03-01', 4"});
  Abrir(3);
  Peer::FSQLSEXO(relatorio) = "select * from s";
  relatorio.ProcessarSexo(5);
  EXPECT_EQ(Resultado(), (Linhas_t{"1/1/01.01 Sexo=1 T5 Mar=200", "1/2/01.01 Sexo=1 T5 Mar=300",
                                   "1/2/01.02 Sexo=1 T5 Mar=400"}));
}

TEST_F(Sexo, NoRowsLeavesTheTableCreatedAndEmpty) {
  Tabela("s", "CodigoEmpresa, Sexo, Compet, Valor", {});
  Abrir(2);
  Peer::FSQLSEXO(relatorio) = "select * from s";
  relatorio.ProcessarSexo(5);
  ASSERT_NE(Peer::cdsSexo(relatorio), nullptr);
  EXPECT_TRUE(Peer::cdsSexo(relatorio)->IsEmpty());
  EXPECT_EQ(Peer::cdsSexo(relatorio)->FieldIndex("Sexo"), 15);
}

TEST_F(Sexo, SexCodeThatIsNotAWholeNumberEndsTheStep) {
  Tabela("s", "CodigoEmpresa, Sexo, Compet, Valor",
         {"1, 1, '2024-01-01', 2", "1, 'M', '2024-02-01', 3"});
  Abrir(1);
  Peer::FSQLSEXO(relatorio) = "select * from s";
  EXPECT_THROW(relatorio.ProcessarSexo(5), nrw::EConvertError);
}

}  // namespace
}  // namespace aggregationtest
