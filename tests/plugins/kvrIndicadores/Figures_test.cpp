// The figures of a few contracts (FiguresPayroll.h), December 2024 to March 2025, worked out
// by hand and written here for levels 1 to 3: the corrected figures (pCriterio 1) and, for
// the same contracts, the figures of earlier versions (pCriterio 2), as a run aggregates them
// into its work tables before printing.
//
// Work-table lines read "<group> [Sexo=|Faixa=|Desc=<key>] T<type> <month>=<hundredths>...",
// months in calendar order (Dez, of 2024, last). The corrected figures, contract by contract:
//   company 1, establishment 1, unit 01: Ana (moves to unit 02 on 15 January), Carla
//     (apprentice, admitted on 1 December, 18 on 10 February), Davi (dismissed on 28
//     February, work accident to 31 January), Fábio (partner, not counted);
//   unit 02: Bruno (moves to establishment 2 on 20 January, holidays from 6 January), Eva
//     (intern from 2 January, not counted, sick leave from 10 March);
//   establishment 2, unit 01: Gil (no sex, no birth date, paternity leave at the end of
//     March), Hélio (dismissed on 1 January, one day paid then);
//   company 2: Hugo (holidays from 16 December, sick leave in January, unpaid leave from 1
//     March), Íris (admitted on 3 March), Júlio (admitted on 10 January, first location row
//     on 3 February: placed by it from his admission).
// Minimum wages: company 1 1412,00 in December, 1518,00 from January (none in February, so
// January's holds); company 2 1600,00, then 1700,00.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "plugins/kvrIndicadores/AggregationFixture.h"
#include "plugins/kvrIndicadores/FiguresPayroll.h"

namespace aggregationtest {
namespace {

using Linhas_t = std::vector<std::string>;

struct Tabelas {
  Linhas_t principal, transferencias, sexo, idade, salario, custos;
};

struct Caso {
  int criterio;
  int quebra;
  Tabelas esperado;
};

Tabelas Agregar(int criterio, int quebra) {
  nrwtest::FixtureDatabase db;
  nrwtest::WriteFiguresPayroll(db);
  db.Open();
  const auto host = nrwtest::MakeReport();
  TkvrIndicadores relatorio(*host);
  nrw::TnpqPowerParam& params = host->GetParams();
  params.SetValues("pCriterio", std::to_string(criterio));
  params.SetValues("pQuebra", std::to_string(quebra));
  params.SetValues("pDataInicial", "01/12/2024");
  params.SetValues("pDataFinal", "31/03/2025");
  params.SetValues("pDataEmissao", "15/01/2026");
  Peer::Agregar(relatorio);

  Tabelas tabelas;
  tabelas.principal = Linhas(*Peer::cdsPrincipal(relatorio), quebra);
  if (Peer::cdsTransferencias(relatorio))
    tabelas.transferencias = Linhas(*Peer::cdsTransferencias(relatorio), quebra);
  tabelas.sexo = Linhas(*Peer::cdsSexo(relatorio), quebra, "Sexo");
  tabelas.idade = Linhas(*Peer::cdsFaixasid(relatorio), quebra, "Faixa");
  tabelas.salario = Linhas(*Peer::cdsFaixasSal(relatorio), quebra, "Faixa");
  tabelas.custos = Linhas(*Peer::cdsCustos(relatorio), quebra, "Desc");
  return tabelas;
}

// The lines of company 2, the same at every level but for its group key.
Linhas_t Empresa2(const std::string& grupo, const Linhas_t& linhas) {
  Linhas_t comGrupo;
  for (const std::string& linha : linhas)
    comGrupo.push_back(grupo + " " + linha);
  return comGrupo;
}

Linhas_t operator+(Linhas_t a, const Linhas_t& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Company 2 under the corrected figures. Hugo all along, Júlio from 10 January, Íris from 3
// March; Hugo's holiday pay 1650,00 + 550,00 leaves out the 200,00 of INSS withheld.
const Linhas_t kPrincipalEmpresa2 = {
    "T1 Jan=100 Fev=200 Mar=200 Dez=100",
    "T2 Jan=100 Mar=100",
    "T4 Jan=200 Fev=200 Mar=300 Dez=100",
    "T7 Jan=165000 Fev=165000 Mar=335000 Dez=165000",
    "T8 Jan=165000 Fev=165000 Mar=167500 Dez=165000",
    "T12 Dez=100",
    "T13 Dez=220000",
    "T14 Jan=100",
    "T15 Mar=100",
};
const Linhas_t kSexoEmpresa2 = {"Sexo=1 T5 Jan=200 Fev=200 Mar=200 Dez=100", "Sexo=2 T5 Mar=100"};
const Linhas_t kIdadeEmpresa2 = {"Faixa=18-25 T6 Jan=100 Fev=100 Mar=100", "Faixa=26-40 T6 Mar=100",
                                 "Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100"};
// 1650 / 1600 in December, 1650 / 1700 and 1700 / 1700 from January.
const Linhas_t kSalarioEmpresa2 = {"Faixa=00-01 T9 Jan=100 Fev=100 Mar=200",
                                   "Faixa=01-03 T9 Dez=100"};
const Linhas_t kCustosEmpresa2 = {"Desc=Outros  T18 Jan=335000 Fev=335000 Mar=505000 Dez=325000"};

std::vector<Caso> Casos() {
  return {
      // Company 1: 5 counted contracts at the close of November (Ana, Bruno, Davi, Gil,
      // Hélio), Carla admitted, Hélio and Davi dismissed: 5 + 1 = 6, 6 - 1 = 5, 5 - 1 = 4.
      {kCriterioCorrigido,
       1,
       {Linhas_t{
            "1 T1 Jan=600 Fev=500 Mar=400 Dez=500",
            "1 T2 Dez=100",
            "1 T3 Jan=100 Fev=100",
            "1 T4 Jan=500 Fev=400 Mar=400 Dez=600",
            "1 T7 Jan=1361000 Fev=1355000 Mar=1195000 Dez=1435000",
            "1 T8 Jan=194429 Fev=225833 Mar=239000 Dez=239167",
            "1 T10 Fev=11765",
            "1 T11 Fev=240648",
            // Bruno's holiday pay, 4500,00 + 1500,00, without the INSS and IRRF withheld.
            "1 T12 Jan=100",
            "1 T13 Jan=600000",
            // Davi's accident open at the close of December (not of January, its last day);
            // the intern's sick leave in March; Ana's maternity, Gil's paternity.
            "1 T14 Mar=100 Dez=100",
            "1 T15 Fev=100 Mar=200",
            "1 T16 Jan=7216",
            "1 T17 Jan=147600",
            "1 T19 Jan=100 Fev=100 Mar=100 Dez=100",
            "1 T20 Jan=800000 Fev=800000 Mar=800000 Dez=800000",
        } + Empresa2("2", kPrincipalEmpresa2),
        {},
        Linhas_t{"1 Sexo=0 T5 Jan=100 Fev=100 Mar=100 Dez=100",
                 "1 Sexo=1 T5 Jan=200 Fev=100 Mar=100 Dez=300",
                 "1 Sexo=2 T5 Jan=200 Fev=200 Mar=200 Dez=200"} +
            Empresa2("2", kSexoEmpresa2),
        // Carla is 17 at the close of December and January, 18 from February.
        Linhas_t{"1 Faixa= T6 Jan=100 Fev=100 Mar=100 Dez=100", "1 Faixa=00-17 T6 Jan=100 Dez=100",
                 "1 Faixa=18-25 T6 Fev=100 Mar=100",
                 "1 Faixa=26-40 T6 Jan=300 Fev=200 Mar=200 Dez=300", "1 Faixa=41-99 T6 Dez=100"} +
            Empresa2("2", kIdadeEmpresa2),
        // Carla's 1450,00 is 1,03 minimum wages in December, 0,96 from January; Bruno's
        // 4500,00 3,19 in December, 2,96 from January.
        Linhas_t{"1 Faixa=00-01 T9 Jan=300 Fev=200 Mar=200",
                 "1 Faixa=01-03 T9 Jan=400 Fev=400 Mar=300 Dez=500", "1 Faixa=03-10 T9 Dez=100"} +
            Empresa2("2", kSalarioEmpresa2),
        Linhas_t{"1 Desc=Outros  T18 Jan=2460400 Fev=2395648 Mar=2146800 Dez=2376200"} +
            Empresa2("2", kCustosEmpresa2)}},
      // Bruno's move on 20 January leaves establishment 1 for 2; Ana's stays within 1.
      {kCriterioCorrigido,
       2,
       {Linhas_t{
            "1/1 T1 Jan=400 Fev=300 Mar=200 Dez=300",
            "1/1 T2 Dez=100",
            "1/1 T3 Fev=100",
            "1/1 T4 Jan=300 Fev=200 Mar=200 Dez=400",
            "1/1 T7 Jan=705000 Fev=705000 Mar=545000 Dez=1055000",
            "1/1 T8 Jan=176250 Fev=176250 Mar=181667 Dez=263750",
            "1/1 T12 Jan=100",
            "1/1 T13 Jan=600000",
            "1/1 T14 Mar=100 Dez=100",
            "1/1 T15 Fev=100 Mar=100",
            "1/1 T16 Jan=7216",
            "1/1 T17 Jan=147600",
            "1/1 T19 Jan=100 Fev=100 Mar=100 Dez=100",
            "1/1 T20 Jan=800000 Fev=800000 Mar=800000 Dez=800000",
            "1/2 T1 Jan=200 Fev=200 Mar=200 Dez=200",
            "1/2 T3 Jan=100",
            "1/2 T4 Jan=200 Fev=200 Mar=200 Dez=200",
            "1/2 T7 Jan=656000 Fev=650000 Mar=650000 Dez=380000",
            "1/2 T8 Jan=218667 Fev=325000 Mar=325000 Dez=190000",
            "1/2 T10 Fev=11765",
            "1/2 T11 Fev=240648",
            "1/2 T15 Mar=100",
        } + Empresa2("2/1", kPrincipalEmpresa2),
        {"1/1 T22 Jan=100", "1/2 T21 Jan=100"},
        Linhas_t{"1/1 Sexo=1 T5 Jan=100 Dez=200", "1/1 Sexo=2 T5 Jan=200 Fev=200 Mar=200 Dez=200",
                 "1/2 Sexo=0 T5 Jan=100 Fev=100 Mar=100 Dez=100",
                 "1/2 Sexo=1 T5 Jan=100 Fev=100 Mar=100 Dez=100"} +
            Empresa2("2/1", kSexoEmpresa2),
        Linhas_t{"1/1 Faixa=00-17 T6 Jan=100 Dez=100", "1/1 Faixa=18-25 T6 Fev=100 Mar=100",
                 "1/1 Faixa=26-40 T6 Jan=200 Fev=100 Mar=100 Dez=300",
                 "1/2 Faixa= T6 Jan=100 Fev=100 Mar=100 Dez=100",
                 "1/2 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100", "1/2 Faixa=41-99 T6 Dez=100"} +
            Empresa2("2/1", kIdadeEmpresa2),
        Linhas_t{"1/1 Faixa=00-01 T9 Jan=200 Fev=200 Mar=200",
                 "1/1 Faixa=01-03 T9 Jan=200 Fev=200 Mar=100 Dez=300", "1/1 Faixa=03-10 T9 Dez=100",
                 "1/2 Faixa=00-01 T9 Jan=100",
                 "1/2 Faixa=01-03 T9 Jan=200 Fev=200 Mar=200 Dez=200"} +
            Empresa2("2/1", kSalarioEmpresa2),
        Linhas_t{"1/1 Desc=Outros  T18 Jan=1804400 Fev=1505000 Mar=1496800 Dez=1996200",
                 "1/2 Desc=Outros  T18 Jan=656000 Fev=890648 Mar=650000 Dez=380000"} +
            Empresa2("2/1", kCustosEmpresa2)}},
      // Ana moves from unit 01 to 02 on 15 January, Bruno from 02 to establishment 2 on 20
      // January: unit 02 receives one and cedes one.
      {kCriterioCorrigido,
       3,
       {Linhas_t{
            "1/1/01 T1 Jan=300 Fev=200 Mar=100 Dez=200",
            "1/1/01 T2 Dez=100",
            "1/1/01 T3 Fev=100",
            "1/1/01 T4 Jan=200 Fev=100 Mar=100 Dez=300",
            "1/1/01 T7 Jan=305000 Fev=305000 Mar=145000 Dez=605000",
            "1/1/01 T8 Jan=152500 Fev=152500 Mar=145000 Dez=201667",
            "1/1/01 T14 Dez=100",
            "1/1/01 T19 Jan=100 Fev=100 Mar=100 Dez=100",
            "1/1/01 T20 Jan=800000 Fev=800000 Mar=800000 Dez=800000",
            "1/1/02 T1 Jan=100 Fev=100 Mar=100 Dez=100",
            "1/1/02 T4 Jan=100 Fev=100 Mar=100 Dez=100",
            "1/1/02 T7 Jan=400000 Fev=400000 Mar=400000 Dez=450000",
            "1/1/02 T8 Jan=200000 Fev=200000 Mar=200000 Dez=450000",
            // Bruno's holidays start on 6 January, while he is still in unit 02.
            "1/1/02 T12 Jan=100",
            "1/1/02 T13 Jan=600000",
            "1/1/02 T14 Mar=100",
            "1/1/02 T15 Fev=100 Mar=100",
            "1/1/02 T16 Jan=7216",
            "1/1/02 T17 Jan=147600",
            "1/2/01 T1 Jan=200 Fev=200 Mar=200 Dez=200",
            "1/2/01 T3 Jan=100",
            "1/2/01 T4 Jan=200 Fev=200 Mar=200 Dez=200",
            "1/2/01 T7 Jan=656000 Fev=650000 Mar=650000 Dez=380000",
            "1/2/01 T8 Jan=218667 Fev=325000 Mar=325000 Dez=190000",
            "1/2/01 T10 Fev=11765",
            "1/2/01 T11 Fev=240648",
            "1/2/01 T15 Mar=100",
        } + Empresa2("2/1/01", kPrincipalEmpresa2),
        {"1/1/01 T22 Jan=100", "1/1/02 T21 Jan=100", "1/1/02 T22 Jan=100", "1/2/01 T21 Jan=100"},
        Linhas_t{"1/1/01 Sexo=1 T5 Jan=100 Dez=100",
                 "1/1/01 Sexo=2 T5 Jan=100 Fev=100 Mar=100 Dez=200", "1/1/02 Sexo=1 T5 Dez=100",
                 "1/1/02 Sexo=2 T5 Jan=100 Fev=100 Mar=100",
                 "1/2/01 Sexo=0 T5 Jan=100 Fev=100 Mar=100 Dez=100",
                 "1/2/01 Sexo=1 T5 Jan=100 Fev=100 Mar=100 Dez=100"} +
            Empresa2("2/1/01", kSexoEmpresa2),
        Linhas_t{"1/1/01 Faixa=00-17 T6 Jan=100 Dez=100", "1/1/01 Faixa=18-25 T6 Fev=100 Mar=100",
                 "1/1/01 Faixa=26-40 T6 Jan=100 Dez=200",
                 "1/1/02 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100 Dez=100",
                 "1/2/01 Faixa= T6 Jan=100 Fev=100 Mar=100 Dez=100",
                 "1/2/01 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100", "1/2/01 Faixa=41-99 T6 Dez=100"} +
            Empresa2("2/1/01", kIdadeEmpresa2),
        Linhas_t{"1/1/01 Faixa=00-01 T9 Jan=100 Fev=100 Mar=100",
                 "1/1/01 Faixa=01-03 T9 Jan=100 Fev=100 Dez=300",
                 "1/1/02 Faixa=00-01 T9 Jan=100 Fev=100 Mar=100",
                 "1/1/02 Faixa=01-03 T9 Jan=100 Fev=100 Mar=100", "1/1/02 Faixa=03-10 T9 Dez=100",
                 "1/2/01 Faixa=00-01 T9 Jan=100",
                 "1/2/01 Faixa=01-03 T9 Jan=200 Fev=200 Mar=200 Dez=200"} +
            Empresa2("2/1/01", kSalarioEmpresa2),
        Linhas_t{"1/1/01 Desc=Outros  T18 Jan=1256800 Fev=1105000 Mar=1096800 Dez=1546200",
                 "1/1/02 Desc=Outros  T18 Jan=547600 Fev=400000 Mar=400000 Dez=450000",
                 "1/2/01 Desc=Outros  T18 Jan=656000 Fev=890648 Mar=650000 Dez=380000"} +
            Empresa2("2/1/01", kCustosEmpresa2)}},

      // The figures of earlier versions, as they were. Among them: types 1 and 4 only for the
      // contract whose location row of kind 1 comes after the first month's day (Bruno's
      // move), by admission month; dismissals only of contracts admitted in the period (none);
      // holiday money under type 12 with the INSS and IRRF, event rows under 13; sex and age
      // rows from the calculations, ages at the emission date; every salary divided by
      // company 1's December minimum wage; leaves by their start, one list for both lines.
      {kCriterioOriginal,
       1,
       {{"1 T1 Mar=100",
         "1 T2 Jan=100 Dez=100",
         "1 T4 Mar=100",
         "1 T7 Jan=1361000 Fev=1355000 Mar=1195000 Dez=1435000",
         "1 T8 Jan=194429 Fev=225833 Mar=239000 Dez=239167",
         "1 T10 Fev=11765",
         "1 T11 Fev=240648",
         "1 T12 Jan=748000",
         "1 T13 Jan=400",
         "1 T14 Fev=100 Mar=100",
         "1 T15 Fev=100 Mar=100",
         "1 T16 Jan=7216",
         "1 T17 Jan=147600",
         "1 T19 Jan=100 Fev=100 Mar=100 Dez=100",
         "1 T20 Jan=800000 Fev=800000 Mar=800000 Dez=800000",
         "2 T2 Mar=100",
         "2 T4 Jan=100 Mar=100",
         "2 T7 Jan=165000 Fev=165000 Mar=335000 Dez=165000",
         "2 T8 Jan=165000 Fev=165000 Mar=167500 Dez=165000",
         "2 T12 Dez=240000",
         "2 T13 Dez=300"},
        {},
        {"1 Sexo=0 T5 Jan=100 Fev=100 Mar=100 Dez=100",
         "1 Sexo=1 T5 Jan=400 Fev=300 Mar=200 Dez=300",
         "1 Sexo=2 T5 Jan=300 Fev=300 Mar=300 Dez=100",
         "2 Sexo=1 T5 Jan=100 Fev=200 Mar=200 Dez=100", "2 Sexo=2 T5 Mar=100"},
        {"1 Faixa= T6 Jan=100 Fev=100 Mar=100 Dez=100",
         "1 Faixa=18-25 T6 Jan=200 Fev=200 Mar=200 Dez=100",
         "1 Faixa=26-40 T6 Jan=200 Fev=200 Mar=200",
         "1 Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100", "2 Faixa=26-40 T6 Fev=100 Mar=200",
         "2 Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100"},
        {"1 Faixa=00-01 T9 Jan=200 Fev=100 Mar=100",
         "1 Faixa=01-03 T9 Jan=400 Fev=400 Mar=300 Dez=500",
         "1 Faixa=03-10 T9 Jan=100 Fev=100 Mar=100 Dez=100",
         "2 Faixa=01-03 T9 Jan=100 Fev=100 Mar=200 Dez=100"},
        {"1 Desc=Outros  T18 Jan=2460400 Fev=2395648 Mar=2146800 Dez=2376200",
         "2 Desc=Outros  T18 Jan=335000 Fev=335000 Mar=505000 Dez=325000"}}},
      {kCriterioOriginal,
       2,
       {{"1/1 T2 Jan=100 Dez=100",
         "1/1 T7 Jan=705000 Fev=705000 Mar=545000 Dez=1055000",
         "1/1 T8 Jan=176250 Fev=176250 Mar=181667 Dez=263750",
         "1/1 T14 Fev=100 Mar=100",
         "1/1 T15 Fev=100 Mar=100",
         "1/1 T16 Jan=7216",
         "1/1 T17 Jan=147600",
         "1/1 T19 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/1 T20 Jan=800000 Fev=800000 Mar=800000 Dez=800000",
         "1/2 T1 Mar=100",
         "1/2 T4 Mar=100",
         "1/2 T7 Jan=656000 Fev=650000 Mar=650000 Dez=380000",
         "1/2 T8 Jan=218667 Fev=325000 Mar=325000 Dez=190000",
         "1/2 T10 Fev=11765",
         "1/2 T11 Fev=240648",
         "1/2 T12 Jan=748000",
         "1/2 T13 Jan=400",
         "2/1 T2 Mar=100",
         "2/1 T4 Jan=100 Mar=100",
         "2/1 T7 Jan=165000 Fev=165000 Mar=335000 Dez=165000",
         "2/1 T8 Jan=165000 Fev=165000 Mar=167500 Dez=165000",
         "2/1 T12 Dez=240000",
         "2/1 T13 Dez=300"},
        {},
        {"1/1 Sexo=1 T5 Jan=200 Fev=200 Mar=100 Dez=200",
         "1/1 Sexo=2 T5 Jan=300 Fev=300 Mar=300 Dez=100",
         "1/2 Sexo=0 T5 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/2 Sexo=1 T5 Jan=200 Fev=100 Mar=100 Dez=100",
         "2/1 Sexo=1 T5 Jan=100 Fev=200 Mar=200 Dez=100", "2/1 Sexo=2 T5 Mar=100"},
        {"1/1 Faixa=18-25 T6 Jan=200 Fev=200 Mar=200 Dez=100",
         "1/1 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100",
         "1/1 Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/2 Faixa= T6 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/2 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100", "2/1 Faixa=26-40 T6 Fev=100 Mar=200",
         "2/1 Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100"},
        {"1/1 Faixa=00-01 T9 Jan=100 Fev=100 Mar=100",
         "1/1 Faixa=01-03 T9 Jan=300 Fev=300 Mar=200 Dez=300", "1/1 Faixa=03-10 T9 Dez=100",
         "1/2 Faixa=00-01 T9 Jan=100", "1/2 Faixa=01-03 T9 Jan=100 Fev=100 Mar=100 Dez=200",
         "1/2 Faixa=03-10 T9 Jan=100 Fev=100 Mar=100",
         "2/1 Faixa=01-03 T9 Jan=100 Fev=100 Mar=200 Dez=100"},
        {"1/1 Desc=Outros  T18 Jan=1804400 Fev=1505000 Mar=1496800 Dez=1996200",
         "1/2 Desc=Outros  T18 Jan=656000 Fev=890648 Mar=650000 Dez=380000",
         "2/1 Desc=Outros  T18 Jan=335000 Fev=335000 Mar=505000 Dez=325000"}}},
      {kCriterioOriginal,
       3,
       {{"1/1/01 T2 Dez=100",
         "1/1/01 T7 Jan=305000 Fev=305000 Mar=145000 Dez=605000",
         "1/1/01 T8 Jan=152500 Fev=152500 Mar=145000 Dez=201667",
         "1/1/01 T19 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/1/01 T20 Jan=800000 Fev=800000 Mar=800000 Dez=800000",
         "1/1/02 T2 Jan=100",
         "1/1/02 T7 Jan=400000 Fev=400000 Mar=400000 Dez=450000",
         "1/1/02 T8 Jan=200000 Fev=200000 Mar=200000 Dez=450000",
         "1/1/02 T14 Fev=100 Mar=100",
         "1/1/02 T15 Fev=100 Mar=100",
         "1/1/02 T16 Jan=7216",
         "1/1/02 T17 Jan=147600",
         "1/2/01 T1 Mar=100",
         "1/2/01 T4 Mar=100",
         "1/2/01 T7 Jan=656000 Fev=650000 Mar=650000 Dez=380000",
         "1/2/01 T8 Jan=218667 Fev=325000 Mar=325000 Dez=190000",
         "1/2/01 T10 Fev=11765",
         "1/2/01 T11 Fev=240648",
         "1/2/01 T12 Jan=748000",
         "1/2/01 T13 Jan=400",
         "2/1/01 T2 Mar=100",
         "2/1/01 T4 Jan=100 Mar=100",
         "2/1/01 T7 Jan=165000 Fev=165000 Mar=335000 Dez=165000",
         "2/1/01 T8 Jan=165000 Fev=165000 Mar=167500 Dez=165000",
         "2/1/01 T12 Dez=240000",
         "2/1/01 T13 Dez=300"},
        {},
        {"1/1/01 Sexo=1 T5 Jan=200 Fev=200 Mar=100 Dez=200",
         "1/1/01 Sexo=2 T5 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/1/02 Sexo=2 T5 Jan=200 Fev=200 Mar=200",
         "1/2/01 Sexo=0 T5 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/2/01 Sexo=1 T5 Jan=200 Fev=100 Mar=100 Dez=100",
         "2/1/01 Sexo=1 T5 Jan=100 Fev=200 Mar=200 Dez=100", "2/1/01 Sexo=2 T5 Mar=100"},
        {"1/1/01 Faixa=18-25 T6 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/1/01 Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/1/02 Faixa=18-25 T6 Jan=100 Fev=100 Mar=100",
         "1/1/02 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100",
         "1/2/01 Faixa= T6 Jan=100 Fev=100 Mar=100 Dez=100",
         "1/2/01 Faixa=26-40 T6 Jan=100 Fev=100 Mar=100", "2/1/01 Faixa=26-40 T6 Fev=100 Mar=200",
         "2/1/01 Faixa=41-99 T6 Jan=100 Fev=100 Mar=100 Dez=100"},
        {"1/1/01 Faixa=01-03 T9 Jan=200 Fev=200 Mar=100 Dez=300",
         "1/1/02 Faixa=00-01 T9 Jan=100 Fev=100 Mar=100",
         "1/1/02 Faixa=01-03 T9 Jan=100 Fev=100 Mar=100", "1/1/02 Faixa=03-10 T9 Dez=100",
         "1/2/01 Faixa=00-01 T9 Jan=100", "1/2/01 Faixa=01-03 T9 Jan=100 Fev=100 Mar=100 Dez=200",
         "1/2/01 Faixa=03-10 T9 Jan=100 Fev=100 Mar=100",
         "2/1/01 Faixa=01-03 T9 Jan=100 Fev=100 Mar=200 Dez=100"},
        {"1/1/01 Desc=Outros  T18 Jan=1256800 Fev=1105000 Mar=1096800 Dez=1546200",
         "1/1/02 Desc=Outros  T18 Jan=547600 Fev=400000 Mar=400000 Dez=450000",
         "1/2/01 Desc=Outros  T18 Jan=656000 Fev=890648 Mar=650000 Dez=380000",
         "2/1/01 Desc=Outros  T18 Jan=335000 Fev=335000 Mar=505000 Dez=325000"}}},
  };
}

TEST(Figures, OfAFewContractsAtEveryLevelUnderBothCriteria) {
  for (const Caso& caso : Casos()) {
    SCOPED_TRACE(fmt::format("criterion {}, level {}", caso.criterio, caso.quebra));
    const Tabelas tabelas = Agregar(caso.criterio, caso.quebra);
    EXPECT_EQ(tabelas.principal, caso.esperado.principal);
    EXPECT_EQ(tabelas.transferencias, caso.esperado.transferencias);
    EXPECT_EQ(tabelas.sexo, caso.esperado.sexo);
    EXPECT_EQ(tabelas.idade, caso.esperado.idade);
    EXPECT_EQ(tabelas.salario, caso.esperado.salario);
    EXPECT_EQ(tabelas.custos, caso.esperado.custos);
  }
}

}  // namespace
}  // namespace aggregationtest
