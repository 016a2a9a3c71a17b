// Writes the demo payroll into the tables of the payroll schema, table by table in the
// order of their primary keys, through prepared statements.
#pragma once

#include <cstdint>
#include <vector>

#include "payroll/DemoModel.h"
#include "payroll/DemoPayslip.h"
#include "payroll/SqliteWriter.h"

namespace payroll {

class DemoRows {
 public:
  explicit DemoRows(SqliteWriter& db);

  // TipoContrato, Evento, Situacao.
  void WriteCatalogues();
  // Empresa, ESTAB, Organograma.
  void WriteCompany(const DemoCompany& company);
  // Funcionario, FuncLocal, Afastamento, ReciboFerias, FeriasEvento of one contract.
  void WriteEmployee(const DemoCompany& company, const Employee& employee);
  // PeriodoCalculo, FuncPerCalculo and CalculoEvento of the company for every competence of
  // the span. The company's minimum wage (event 5015) goes on the first contract of each
  // period.
  // Ends with the last rows written.
  void WritePayroll(const DemoCompany& company, const std::vector<Employee>& employees,
                    const DemoSpan& span, uint64_t seed);

 private:
  SqliteStatement empresa_, estab_, organograma_, tipoContrato_, evento_, situacao_;
  SqliteStatement funcionario_, funcLocal_, afastamento_, reciboFerias_, feriasEvento_;
  SqliteStatement periodoCalculo_, funcPerCalculo_;
  SqliteBatchInsert calculoEvento_;
  std::vector<EventValue> events_;
};

}  // namespace payroll
