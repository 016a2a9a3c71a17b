#include "plugins/kvrIndicadores/FiguresPayroll.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nrwtest {
namespace {

struct Location {
  const char* date;
  int kind;
  int estab;
  const char* unit;
};

struct Contract {
  int empresa, codigo;
  const char* nome;
  const char* sexo;        // SQL literal: 1, 2 or NULL
  const char* nascimento;  // nullptr: no birth date
  const char* admissao;
  const char* demissao;  // nullptr while employed
  int tipoContrato;      // 1 CLT (counted), 2 internship, 3 partner
  std::vector<Location> locais;
  double salario;  // event 5002 of every month calculated; 0 for the partner
};

const std::vector<Contract> kContracts = {
    {1,
     1,
     "Ana",
     "2",
     "1990-05-10",
     "2020-01-02",
     nullptr,
     1,
     {{"2020-01-02", 1, 1, "01"}, {"2025-01-15", 2, 1, "02"}},
     3000.00},
    {1,
     2,
     "Bruno",
     "1",
     "1988-08-08",
     "2018-03-01",
     nullptr,
     1,
     {{"2018-03-01", 1, 1, "02"}, {"2025-01-20", 1, 2, "01"}},
     4500.00},
    {1,
     3,
     "Carla",
     "2",
     "2007-02-10",
     "2024-12-01",
     nullptr,
     1,
     {{"2024-12-01", 1, 1, "01"}},
     1450.00},
    {1,
     4,
     "Davi",
     "1",
     "1985-03-03",
     "2019-06-01",
     "2025-02-28",
     1,
     {{"2019-06-01", 1, 1, "01"}},
     1600.00},
    {1,
     5,
     "Eva",
     "2",
     "2003-07-07",
     "2025-01-02",
     nullptr,
     2,
     {{"2025-01-02", 1, 1, "02"}},
     1000.00},
    {1, 6, "Fábio", "1", "1970-01-01", "2010-01-01", nullptr, 3, {{"2010-01-01", 1, 1, "01"}}, 0},
    {1, 7, "Gil", "NULL", nullptr, "2024-06-01", nullptr, 1, {{"2024-06-01", 1, 2, "01"}}, 2000.00},
    {1,
     8,
     "Hélio",
     "1",
     "1960-06-06",
     "2023-05-01",
     "2025-01-01",
     1,
     {{"2023-05-01", 1, 2, "01"}},
     1800.00},
    {2,
     201,
     "Hugo",
     "1",
     "1980-04-04",
     "2015-01-05",
     nullptr,
     1,
     {{"2015-01-05", 1, 1, "01"}},
     1650.00},
    {2,
     202,
     "Íris",
     "2",
     "1995-09-09",
     "2025-03-03",
     nullptr,
     1,
     {{"2025-03-03", 1, 1, "01"}},
     1700.00},
    // Admitted on 10 January, with no location row before 3 February, calculated without
    // events from then on.
    {2, 203, "Júlio", "1", "1999-11-11", "2025-01-10", nullptr, 1, {{"2025-02-03", 1, 1, "01"}}, 0},
};

// The competences calculated: November 2024 to March 2025, with their last days.
const std::vector<std::pair<std::string, std::string>> kCompetences = {
    {"2024-11-01", "2024-11-30"}, {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"},
    {"2025-02-01", "2025-02-28"}, {"2025-03-01", "2025-03-31"},
};

// The minimum wage (event 5015) of each company by competence, on one contract of it.
// Company 1 has none in February 2025.
const std::map<int, std::pair<int, std::map<std::string, double>>> kMinimumWages = {
    {1,
     {6,
      {{"2024-11-01", 1412.00},
       {"2024-12-01", 1412.00},
       {"2025-01-01", 1518.00},
       {"2025-03-01", 1518.00}}}},
    {2,
     {201,
      {{"2024-11-01", 1600.00},
       {"2024-12-01", 1600.00},
       {"2025-01-01", 1700.00},
       {"2025-02-01", 1700.00},
       {"2025-03-01", 1700.00}}}},
};

std::string Q(const char* text) {
  return text != nullptr ? fmt::format("'{}'", text) : "NULL";
}

// The location row in force on `day` (ISO dates compare as text).
const char* LocationOn(const Contract& c, const std::string& day) {
  const char* date = nullptr;
  for (const Location& l : c.locais) {
    if (l.date <= day)
      date = l.date;
  }
  return date;
}

}  // namespace

void WriteFiguresPayroll(FixtureDatabase& db) {
  db.Exec("BEGIN;");
  db.Exec(
      "INSERT INTO Empresa VALUES (1, 'Alfa'), (2, 'Beta');"
      "INSERT INTO ESTAB VALUES (1, 1, 'Matriz'), (1, 2, 'Filial Sul'), (2, 1, 'Sede');"
      "INSERT INTO Organograma VALUES (1, 1, '01', 'Administração'), (1, 1, '02', 'Produção'),"
      " (1, 2, '01', 'Vendas'), (2, 1, '01', 'Geral');"
      "INSERT INTO TipoContrato VALUES (1, 'CLT', 1), (2, 'Estágio', 0), (3, 'Sócio', 0);"
      "INSERT INTO Situacao VALUES (1, 'Auxílio Doença', '03'), (2, 'Acidente de Trabalho', '01'),"
      " (3, 'Licença Maternidade', '17'), (4, 'Licença Paternidade', '19'),"
      " (5, 'Licença sem Vencimentos', '21'), (6, 'Aviso Prévio Trabalhado', '99');"
      "INSERT INTO Evento VALUES"
      " (5002, 'Salário Contratual', '01.01.01.01', 1), (5015, 'Salário Mínimo', '99.01.01', 20),"
      " (1006, 'Horas Extras 50%', '01.01.08.01', 2), (1007, 'Faltas', '02.05.01.01', 3),"
      " (1008, 'Pró-Labore', '01.09.01', 4), (1010, 'Férias', '01.03.01', 1),"
      " (1011, '1/3 de Férias', '01.03.02', 1), (1012, 'INSS sobre Férias', '98.02.02', 10),"
      " (1013, 'IRRF sobre Férias', '98.03.02', 11),"
      " (1014, 'Total Bruto de Férias', '97.07.01', 99),"
      " (1015, 'Líquido de Férias', '97.07.02', 99);");

  for (const Contract& c : kContracts) {
    db.Exec(fmt::format("INSERT INTO Funcionario VALUES ({}, {}, '{}', {}, {}, {}, {}, {});",
                        c.empresa, c.codigo, c.nome, c.sexo, Q(c.nascimento), Q(c.admissao),
                        Q(c.demissao), c.tipoContrato));
    for (const Location& l : c.locais) {
      db.Exec(fmt::format("INSERT INTO FuncLocal VALUES ({}, {}, '{}', {}, {}, '{}');", c.empresa,
                          c.codigo, l.date, l.kind, l.estab, l.unit));
    }
  }

  for (int empresa = 1; empresa <= 2; ++empresa) {
    const auto& [detentor, minimos] = kMinimumWages.at(empresa);
    for (const auto& [compet, ultimoDia] : kCompetences) {
      const std::string periodo = compet.substr(0, 4) + compet.substr(5, 2);
      db.Exec(fmt::format("INSERT INTO PeriodoCalculo VALUES ({}, {}, '{}', 'Mensal {}');", empresa,
                          periodo, compet, compet.substr(0, 7)));
      for (const Contract& c : kContracts) {
        if (c.empresa != empresa || c.admissao > ultimoDia ||
            (c.demissao != nullptr && c.demissao < compet))
          continue;
        const std::string ate =
            c.demissao != nullptr && c.demissao < ultimoDia ? c.demissao : ultimoDia;
        if (LocationOn(c, ate) == nullptr)
          continue;  // a contract without a location is not calculated
        db.Exec(fmt::format("INSERT INTO FuncPerCalculo VALUES ({}, {}, {}, '{}');", empresa,
                            periodo, c.codigo, LocationOn(c, ate)));
        const auto evento = [&](int codigo, double refer, double valor) {
          db.Exec(fmt::format("INSERT INTO CalculoEvento VALUES ({}, {}, {}, {}, {:.2f}, {:.2f});",
                              empresa, periodo, c.codigo, codigo, refer, valor));
        };
        if (c.salario != 0) {
          // Hélio, dismissed on 1 January, is paid one day of his salary in January.
          const bool rescisao = c.codigo == 8 && compet == "2025-01-01";
          evento(5002, rescisao ? 1 : 30, rescisao ? 60.00 : c.salario);
        }
        if (c.tipoContrato == 3)
          evento(1008, 0, 8000.00);
        if (c.codigo == detentor && minimos.count(compet) != 0)
          evento(5015, 0, minimos.at(compet));
        if (c.empresa == 1 && c.codigo == 1 && compet == "2025-01-01")
          evento(1006, 72.16, 1476.00);
        if (c.empresa == 1 && c.codigo == 2 && compet == "2025-02-01")
          evento(1007, 117.65, 2406.48);
      }
    }
  }

  // Holidays: Bruno from 6 January, before his move; Hugo from 16 December. Each receipt holds
  // the holiday pay, the INSS and IRRF withheld on it and the two totals.
  db.Exec(
      "INSERT INTO ReciboFerias VALUES (1, 2, '2024-03-01', '2025-01-06', 1),"
      " (2, 201, '2024-01-05', '2024-12-16', 1);"
      "INSERT INTO FeriasEvento VALUES"
      " (1, 2, '2024-03-01', '2025-01-06', 1010, 4500.00),"
      " (1, 2, '2024-03-01', '2025-01-06', 1011, 1500.00),"
      " (1, 2, '2024-03-01', '2025-01-06', 1012, 660.00),"
      " (1, 2, '2024-03-01', '2025-01-06', 1013, 820.00),"
      " (1, 2, '2024-03-01', '2025-01-06', 1014, 6000.00),"
      " (1, 2, '2024-03-01', '2025-01-06', 1015, 4520.00),"
      " (2, 201, '2024-01-05', '2024-12-16', 1010, 1650.00),"
      " (2, 201, '2024-01-05', '2024-12-16', 1011, 550.00),"
      " (2, 201, '2024-01-05', '2024-12-16', 1012, 200.00),"
      " (2, 201, '2024-01-05', '2024-12-16', 1014, 2200.00),"
      " (2, 201, '2024-01-05', '2024-12-16', 1015, 2000.00);");

  // One leave of every kind: Davi's work accident ends on the last day of January, Hugo's
  // sick leave in February; the intern's sick leave, Ana's maternity, Gil's paternity and
  // Hugo's unpaid leave are open at the end of March; the partner's notice period ('99') is
  // no leave.
  db.Exec(
      "INSERT INTO Afastamento VALUES (1, 4, '2024-12-10', 2, '2025-01-31'),"
      " (2, 201, '2025-01-05', 1, '2025-02-10'), (1, 5, '2025-03-10', 1, NULL),"
      " (1, 1, '2025-02-03', 3, '2025-06-02'), (1, 7, '2025-03-25', 4, '2025-04-05'),"
      " (2, 201, '2025-03-01', 5, NULL), (1, 6, '2024-11-01', 6, NULL);");
  db.Exec("COMMIT;");
}

}  // namespace nrwtest
