// The tables the demo generator writes: for each, its name in the payroll schema and the
// columns of its rows, in the order the generator gives their values.
#pragma once

#include <array>
#include <string_view>

#include "payroll/DemoRowSink.h"

namespace payroll {

struct DemoTableColumns {
  DemoTable table;
  std::string_view name;
  std::string_view columns;  // "CodigoEmpresa, NomeEmpresa"
  int count;                 // of the columns
};

inline constexpr size_t kDemoTableCount = 14;

// Every table, in the order of DemoTable.
const std::array<DemoTableColumns, kDemoTableCount>& DemoTables();

inline const DemoTableColumns& ColumnsOf(DemoTable table) {
  return DemoTables()[static_cast<size_t>(table)];
}

}  // namespace payroll
