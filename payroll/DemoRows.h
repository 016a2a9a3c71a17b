// Makes the rows of the demo payroll for the tables of the payroll schema, in the order of
// their primary keys, into a row sink.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "payroll/DemoModel.h"
#include "payroll/DemoPayslip.h"
#include "payroll/DemoRowSink.h"

namespace payroll {

// Whether the contract is in force on some day of the competence.
bool InForce(const Employee& employee, Competence competence, const DemoSpan& span);

class DemoRows {
 public:
  explicit DemoRows(DemoRowSink& sink) : sink_(sink) {}

  // TipoContrato, Evento, Situacao.
  void WriteCatalogues();
  // Empresa, ESTAB, Organograma.
  void WriteCompany(const DemoCompany& company);
  // Funcionario, FuncLocal, Afastamento, ReciboFerias, FeriasEvento of one contract.
  void WriteEmployee(const DemoCompany& company, const Employee& employee);
  // PeriodoCalculo of the company for one competence.
  void WritePeriodHeader(const DemoCompany& company, Competence competence);
  // FuncPerCalculo and CalculoEvento, for one competence, of those of `employees` whose
  // contract is in force in it. The company's minimum wage (event 5015) goes on the payslip
  // of the contract coded `minimumWageHolder`: the first of the period (FirstInForce).
  void WritePayslips(const DemoCompany& company, std::span<const Employee> employees,
                     Competence competence, const DemoSpan& span, uint64_t seed,
                     int minimumWageHolder);

 private:
  DemoRowSink& sink_;
  std::vector<EventValue> events_;
};

}  // namespace payroll
