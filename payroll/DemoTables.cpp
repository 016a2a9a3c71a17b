// The demo tables' columns, as the generator's rows give them.
#include "payroll/DemoTables.h"

namespace payroll {

// ColumnsOf uses the DemoTable value as an index into this array, and DemoTableWriter prepares its
// inserts in the same order and picks them the same way. An entry out of place would send rows to
// another table's statement.
const std::array<DemoTableColumns, kDemoTableCount>& DemoTables() {
  // The count must equal the number of names in the column list, because it sets how many
  // placeholders the insert gets: 3 for TipoContrato gives "?, ?, ?". A new table needs its
  // enumerator, its entry here and a larger kDemoTableCount; an entry too many doesn't compile,
  // while one too few leaves an empty last element.
  static constexpr std::array<DemoTableColumns, kDemoTableCount> kTables = {{
      {DemoTable::kTipoContrato, "TipoContrato", "CodigoTipoContr, DescrTipoContr, ConstaCaged", 3},
      {DemoTable::kEvento, "Evento", "CodigoEvento, DescrEvento, CodigoEstrut, CodigoProced", 4},
      {DemoTable::kSituacao, "Situacao", "CodigoSit, DescrSit, TipoSit", 3},
      {DemoTable::kEmpresa, "Empresa", "CodigoEmpresa, NomeEmpresa", 2},
      {DemoTable::kEstab, "ESTAB", "CodigoEmpresa, CodigoEstab, NomeEstab", 3},
      {DemoTable::kOrganograma, "Organograma",
       "CodigoEmpresa, CodigoEstab, ClassifOrgan, DescrOrgan", 4},
      {DemoTable::kFuncionario, "Funcionario",
       "CodigoEmpresa, CodigoFuncContr, NomeFunc, Sexo, DataNasc, DataAdm, DataDem, "
       "CodigoTipoContr",
       8},
      {DemoTable::kFuncLocal, "FuncLocal",
       "CodigoEmpresa, CodigoFuncContr, DataTransf, TipoTransf, CodigoEstab, ClassifOrgan", 6},
      {DemoTable::kAfastamento, "Afastamento",
       "CodigoEmpresa, CodigoFuncContr, DataAfast, CodigoSit, DataTermino", 5},
      {DemoTable::kReciboFerias, "ReciboFerias",
       "CodigoEmpresa, CodigoFuncContr, DataInicial, DataInicialFerias, TipoRecibo", 5},
      {DemoTable::kFeriasEvento, "FeriasEvento",
       "CodigoEmpresa, CodigoFuncContr, DataInicial, DataInicialFerias, CodigoEvento, "
       "ValorEvento",
       6},
      {DemoTable::kPeriodoCalculo, "PeriodoCalculo",
       "CodigoEmpresa, CodigoPerCalculo, Compet, DescrPerCalculo", 4},
      {DemoTable::kFuncPerCalculo, "FuncPerCalculo",
       "CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, DataLocal", 4},
      {DemoTable::kCalculoEvento, "CalculoEvento",
       "CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, CodigoEvento, ReferEvento, "
       "ValorEvento",
       6},
  }};
  // The array is static, so the reference stays valid after the call.
  return kTables;
}

}  // namespace payroll
