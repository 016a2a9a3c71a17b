// Makes the rows of the demo payroll for the tables of the payroll schema, in the order of
// their primary keys, into a row sink.
#pragma once

#include <cstdint>
#include <vector>

#include "payroll/DemoModel.h"
#include "payroll/DemoPayslip.h"
#include "payroll/DemoRowSink.h"

namespace payroll {

class DemoRows {
 public:
  explicit DemoRows(DemoRowSink& sink) : sink_(sink) {}

  // TipoContrato, Evento, Situacao.
  void WriteCatalogues();
  // Empresa, ESTAB, Organograma.
  void WriteCompany(const DemoCompany& company);
  // Funcionario, FuncLocal, Afastamento, ReciboFerias, FeriasEvento of one contract.
  void WriteEmployee(const DemoCompany& company, const Employee& employee);
  // PeriodoCalculo, FuncPerCalculo and CalculoEvento of the company for one competence.
  // The company's minimum wage (event 5015) goes on the first contract of the period.
  void WritePeriod(const DemoCompany& company, const std::vector<Employee>& employees,
                   Competence competence, const DemoSpan& span, uint64_t seed);

 private:
  DemoRowSink& sink_;
  std::vector<EventValue> events_;
};

}  // namespace payroll
