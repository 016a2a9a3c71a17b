/*
 * Fills a fixture database with a deterministic payroll of three companies, so that whole report
 * runs can be compared with stored traces. One table of employees drives everything: each row
 * becomes the registration and first placement, then is replayed over twelve monthly periods to
 * derive the calculated events. Vacations and leaves are literal rows added at the end, and must
 * name employees of that table. The tests call it before opening the database, and golden traces
 * are recorded from its figures, so a changed value here can change them.
 */
#include "plugins/kvrIndicadores/SmallPayroll.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace nrwtest {
namespace {

// Dates are ISO text because the month loop compares them as strings, which gives calendar order
// only while year, month and day keep their fixed widths.
struct Employee {
  int empresa, codigo;
  const char* nome;
  int sexo;
  const char* nascimento;
  const char* admissao;
  const char* demissao;  // nullptr while employed
  int tipoContrato;
  int estab;
  const char* organograma;
  // Zero keeps the employee in the monthly calculation but gives no event at all.
  double salario;
  bool socio;
};

// Order matters within a company: the first salaried employee calculated in a month carries the
// minimum wage event. Codes 101 and 102 are also singled out in the month loop, so renumbering
// them loses the unit move, overtime and absences.
const std::vector<Employee> kEmployees = {
    {1, 101, "Ana Souza", 2, "1990-05-10", "2020-03-02", nullptr, 1, 1, "01", 3000.00, false},
    {1, 102, "Bruno Lima", 1, "2000-07-20", "2024-11-05", nullptr, 1, 1, "01.02", 1518.00, false},
    {1, 103, "Carla Dias", 2, "1960-01-15", "2015-06-01", "2025-03-20", 1, 1, "01", 9000.00, false},
    {1, 104, "Davi Rocha", 1, "2005-02-01", "2025-02-10", "2025-08-29", 1, 2, "01", 1600.00, false},
    {1, 105, "Eli Santos", 0, "1985-09-30", "2022-04-18", nullptr, 2, 2, "01", 2400.50, false},
    {2, 201, "Fernanda Alves", 2, "1978-12-03", "2010-01-11", nullptr, 1, 1, "01", 5200.00, false},
    {2, 202, "Gustavo Reis", 1, "1970-03-25", "2000-01-03", nullptr, 2, 1, "01", 15000.00, true},
    // Admitted in 2025 and calculated without any event: headcounts and breakdowns only.
    {3, 301, "Helena Prado", 2, "1995-08-08", "2025-02-03", nullptr, 1, 1, "01", 0, false},
};

// Null becomes the bare SQL NULL, without quotes. The text is not escaped, so it must hold no
// single quote.
std::string Q(const char* text) {
  return text ? fmt::format("'{}'", text) : "NULL";
}

// Monthly competences of the fixture.
std::vector<std::string> Competences() {
  // Counting months from January 2024 lets the division carry the year: index 2 gives month0 12,
  // hence 2025-01-01, and index 11 gives 21, hence 2025-10-01.
  std::vector<std::string> result;
  for (int i = 0; i < 12; ++i) {
    const int month0 = 10 + i;  // November 2024 is month index 10 of 2024
    result.push_back(fmt::format("{:04d}-{:02d}-01", 2024 + month0 / 12, month0 % 12 + 1));
  }
  return result;
}

std::string EndOfMonth(const std::string& competence) {
  const int year = std::stoi(competence.substr(0, 4)), month = std::stoi(competence.substr(5, 2));
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int days = kDays[month - 1];
  // Divisibility by four is enough for the years 2024 and 2025 generated here.
  if (month == 2 && year % 4 == 0)
    days = 29;
  return fmt::format("{}-{:02d}", competence.substr(0, 7), days);
}

}  // namespace

void WriteSmallPayroll(FixtureDatabase& db) {
  db.Exec("BEGIN;");
  // These rows define every company, unit, contract type, situation and event code that the
  // inserts below refer to; a new code used there needs its row here.
  db.Exec(
      "INSERT INTO Empresa VALUES (1, 'Alfa Indústria'), (2, 'Beta Serviços'), (3, 'Gama');"
      "INSERT INTO ESTAB VALUES (1, 1, 'Matriz'), (1, 2, 'Filial Norte'), (2, 1, 'Sede'),"
      " (3, 1, 'Única');"
      "INSERT INTO Organograma VALUES (1, 1, '01', 'Administração'), (1, 1, '01.02', "
      "'Financeiro'), (1, 2, '01', 'Produção'), (2, 1, '01', 'Geral'), (3, 1, '01', 'Geral');"
      "INSERT INTO TipoContrato VALUES (1, 'CLT', 1), (2, 'Diretoria', 0);"
      "INSERT INTO Situacao VALUES (10, 'Auxílio Doença', '03'), (20, 'Licença', '99');"
      "INSERT INTO Evento VALUES"
      " (5002, 'Salário Contratual', '01.01.01.01', 1), (5015, 'Salário Mínimo', '99.01.01', 0),"
      " (5020, 'Líquido', '99.09.01', 0), (5021, 'Total de Proventos', '99.09.02', 0),"
      " (5022, 'Total de Vantagens', '99.09.03', 0), (5023, 'Total de Descontos', '99.09.04', 0),"
      " (1001, 'INSS', '98.02.01', 0), (1002, 'IRRF', '98.03.01', 0),"
      " (1003, 'FGTS', '98.05.01', 82), (1004, 'PIS', '98.06.01', 83),"
      " (1005, 'Salário Família', '01.05.01', 18), (1006, 'Horas Extras 50%', '01.01.08.01', 0),"
      " (1007, 'Faltas', '02.05.01.01', 0), (1008, 'Pró-Labore', '01.09.01', 4),"
      " (1009, 'Vale Transporte', '02.09.01', 0), (1010, 'Férias', '01.03.01', 0),"
      " (1011, 'Abono de Férias', '97.07.01', 0);");

  // The first placement starts on the admission date, and the monthly rows below point back to it
  // by that same date.
  for (const Employee& e : kEmployees) {
    db.Exec(fmt::format(
        "INSERT INTO Funcionario VALUES ({}, {}, '{}', {}, {}, {}, {}, {});"
        "INSERT INTO FuncLocal VALUES ({}, {}, {}, 1, {}, '{}');",
        e.empresa, e.codigo, e.nome, e.sexo, Q(e.nascimento), Q(e.admissao), Q(e.demissao),
        e.tipoContrato, e.empresa, e.codigo, Q(e.admissao), e.estab, e.organograma));
  }
  // Ana moves to the finance unit in June 2025.
  db.Exec("INSERT INTO FuncLocal VALUES (1, 101, '2025-06-02', 2, 1, '01.02');");

  const std::vector<std::string> competences = Competences();
  for (int empresa = 1; empresa <= 3; ++empresa) {
    for (size_t i = 0; i < competences.size(); ++i) {
      const std::string& compet = competences[i];
      const std::string end = EndOfMonth(compet);
      // Numbering restarts at 1 in each company, and the period is written even when nobody is
      // calculated in it, as for company 3 before February 2025.
      const int periodo = static_cast<int>(i) + 1;
      db.Exec(fmt::format("INSERT INTO PeriodoCalculo VALUES ({}, {}, '{}', 'Mensal {}');", empresa,
                          periodo, compet, compet.substr(0, 7)));
      const double minimo = compet < "2025-01-01" ? 1412.00 : 1518.00;
      bool first = true;
      for (const Employee& e : kEmployees) {
        // Any overlap with the month counts: an employee dismissed on 2025-03-20 is still
        // calculated in March and skipped from April.
        if (e.empresa != empresa || e.admissao > end || (e.demissao && e.demissao < compet))
          continue;
        // June is still calculated at the old placement although the move is dated 2025-06-02; the
        // new one applies from July.
        const char* local = e.codigo == 101 && compet >= "2025-07-01" ? "2025-06-02" : e.admissao;
        db.Exec(fmt::format("INSERT INTO FuncPerCalculo VALUES ({}, {}, {}, '{}');", empresa,
                            periodo, e.codigo, local));
        const auto event = [&](int codigo, double refer, double valor) {
          db.Exec(fmt::format("INSERT INTO CalculoEvento VALUES ({}, {}, {}, {}, {:.2f}, {:.2f});",
                              empresa, periodo, e.codigo, codigo, refer, valor));
        };
        if (e.salario == 0)
          continue;
        // Written once per company and period, on the first employee who gets past the zero-salary
        // test.
        if (first)
          event(5015, 0, minimo);
        first = false;
        // The full salary is also the net amount, with no deductions or charges.
        if (e.socio) {
          event(1008, 0, e.salario);
          event(5020, 0, e.salario);
          continue;
        }
        const double inss = e.salario * 0.09, irrf = e.salario > 4000 ? e.salario * 0.15 : 0;
        // Ten hours at 1/220 of the salary plus half: 10 * 3000 / 220 * 1.5 is stored as 204.55.
        const double extras = e.codigo == 101 ? 10 * e.salario / 220 * 1.5 : 0;
        event(5002, 220, e.salario);
        event(5021, 0, e.salario + extras);
        event(5022, 0, extras);
        event(5023, 0, inss + irrf);
        event(5020, 0, e.salario + extras - inss - irrf);
        event(1001, 9, inss);
        // No row is written for a zero amount here, unlike the totals above, which are stored even
        // at zero.
        if (irrf > 0)
          event(1002, 15, irrf);
        event(1003, 8, e.salario * 0.08);
        event(1004, 1, e.salario * 0.01);
        if (e.salario < 1800)
          event(1005, 1, 62.04);
        if (extras > 0)
          event(1006, 10, extras);
        // Indexes 0, 3, 6 and 9 are November 2024 and February, May and August 2025. The value is
        // negative, -1518 / 220 * 8 = -55.20, whereas events 1001 and 1002 store their deductions
        // as positive amounts.
        if (e.codigo == 102 && i % 3 == 0)
          event(1007, 8, -e.salario / 220 * 8);
        event(1009, 0, -e.salario * 0.06);
      }
    }
  }

  // Each vacation event repeats the first four values of its receipt. Employee 201 has two
  // receipts in July 2025, from different starting dates, and one leave runs past the last
  // calculated month.
  db.Exec(
      "INSERT INTO ReciboFerias VALUES (1, 101, '2024-03-02', '2025-01-13', 1),"
      " (1, 103, '2024-06-01', '2025-02-03', 1), (2, 201, '2024-01-11', '2025-07-07', 2),"
      " (2, 201, '2023-01-11', '2025-07-21', 3);"
      "INSERT INTO FeriasEvento VALUES (1, 101, '2024-03-02', '2025-01-13', 1010, 4000.00),"
      " (1, 101, '2024-03-02', '2025-01-13', 1011, 1000.00),"
      " (1, 103, '2024-06-01', '2025-02-03', 1010, 12000.00),"
      " (2, 201, '2024-01-11', '2025-07-07', 1010, 6933.33),"
      " (2, 201, '2023-01-11', '2025-07-21', 1010, 500.00);"
      "INSERT INTO Afastamento VALUES (1, 105, '2025-09-15', 10, NULL),"
      " (1, 101, '2025-03-03', 10, '2025-03-20'), (2, 201, '2025-10-01', 10, '2025-11-30'),"
      " (2, 201, '2024-12-01', 20, NULL);");
  db.Exec("COMMIT;");
}

}  // namespace nrwtest
