// Where the demo generator's rows go: one row of one table of the payroll schema at a time,
// in the order the generator makes them. The database writer inserts them; a buffer keeps
// them for the writer while the next rows are being made on another thread.
#pragma once

#include <initializer_list>
#include <span>

#include "payroll/SqliteWriter.h"

namespace payroll {

enum class DemoTable {
  kTipoContrato,
  kEvento,
  kSituacao,
  kEmpresa,
  kEstab,
  kOrganograma,
  kFuncionario,
  kFuncLocal,
  kAfastamento,
  kReciboFerias,
  kFeriasEvento,
  kPeriodoCalculo,
  kFuncPerCalculo,
  kCalculoEvento,
};

class DemoRowSink {
 public:
  virtual ~DemoRowSink() = default;
  // The values of the table's columns in the order of DemoTableWriter's statements. Texts
  // need live only until the call returns.
  virtual void AddRow(DemoTable table, std::span<const SqlValue> row) = 0;
  void Add(DemoTable table, std::initializer_list<SqlValue> row) {
    AddRow(table, {row.begin(), row.size()});
  }
};

}  // namespace payroll
