// The smallest payroll that prints a report: company 1 "Alfa" with one establishment and one
// unit, and Ana, admitted there on 2024-03-04.
#pragma once

#include "support/FixtureDatabase.h"

namespace nrwtest {

inline void WriteOneEmployee(FixtureDatabase& database) {
  database.Exec(
      "INSERT INTO Empresa VALUES (1, 'Alfa');"
      "INSERT INTO ESTAB VALUES (1, 1, 'Matriz');"
      "INSERT INTO Organograma VALUES (1, 1, '01', 'Geral');"
      "INSERT INTO TipoContrato VALUES (1, 'CLT', 1);"
      "INSERT INTO Funcionario VALUES (1, 101, 'Ana', 2, '1990-05-10', '2024-03-04', NULL, 1);"
      "INSERT INTO FuncLocal VALUES (1, 101, '2024-03-04', 1, 1, '01');");
}

}  // namespace nrwtest
