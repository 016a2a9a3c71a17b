// The inserts of the demo rows, table by table.
#include "payroll/DemoTableWriter.h"

namespace payroll {
namespace {

// Rows per INSERT of CalculoEvento, the table with most rows by far: one statement for many
// rows saves most of the per-statement work.
constexpr int kCalculoEventoRowsPerInsert = 50;

}  // namespace

DemoTableWriter::DemoTableWriter(SqliteWriter& db)
    : empresa_(db.Prepare("INSERT INTO Empresa (CodigoEmpresa, NomeEmpresa) VALUES (?, ?)")),
      estab_(
          db.Prepare("INSERT INTO ESTAB (CodigoEmpresa, CodigoEstab, NomeEstab) VALUES (?, ?, ?)")),
      organograma_(db.Prepare("INSERT INTO Organograma (CodigoEmpresa, CodigoEstab, "
                              "ClassifOrgan, DescrOrgan) VALUES (?, ?, ?, ?)")),
      tipoContrato_(db.Prepare("INSERT INTO TipoContrato (CodigoTipoContr, DescrTipoContr, "
                               "ConstaCaged) VALUES (?, ?, ?)")),
      evento_(db.Prepare("INSERT INTO Evento (CodigoEvento, DescrEvento, CodigoEstrut, "
                         "CodigoProced) VALUES (?, ?, ?, ?)")),
      situacao_(db.Prepare("INSERT INTO Situacao (CodigoSit, DescrSit, TipoSit) VALUES (?, ?, ?)")),
      funcionario_(db.Prepare("INSERT INTO Funcionario (CodigoEmpresa, CodigoFuncContr, "
                              "NomeFunc, Sexo, DataNasc, DataAdm, DataDem, CodigoTipoContr) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")),
      funcLocal_(db.Prepare("INSERT INTO FuncLocal (CodigoEmpresa, CodigoFuncContr, "
                            "DataTransf, TipoTransf, CodigoEstab, ClassifOrgan) "
                            "VALUES (?, ?, ?, ?, ?, ?)")),
      afastamento_(db.Prepare("INSERT INTO Afastamento (CodigoEmpresa, CodigoFuncContr, "
                              "DataAfast, CodigoSit, DataTermino) VALUES (?, ?, ?, ?, ?)")),
      reciboFerias_(db.Prepare("INSERT INTO ReciboFerias (CodigoEmpresa, CodigoFuncContr, "
                               "DataInicial, DataInicialFerias, TipoRecibo) "
                               "VALUES (?, ?, ?, ?, ?)")),
      feriasEvento_(db.Prepare("INSERT INTO FeriasEvento (CodigoEmpresa, CodigoFuncContr, "
                               "DataInicial, DataInicialFerias, CodigoEvento, ValorEvento) "
                               "VALUES (?, ?, ?, ?, ?, ?)")),
      periodoCalculo_(db.Prepare("INSERT INTO PeriodoCalculo (CodigoEmpresa, "
                                 "CodigoPerCalculo, Compet, DescrPerCalculo) "
                                 "VALUES (?, ?, ?, ?)")),
      funcPerCalculo_(db.Prepare("INSERT INTO FuncPerCalculo (CodigoEmpresa, "
                                 "CodigoPerCalculo, CodigoFuncContr, DataLocal) "
                                 "VALUES (?, ?, ?, ?)")),
      calculoEvento_(db.PrepareBatch("CalculoEvento",
                                     "CodigoEmpresa, CodigoPerCalculo, CodigoFuncContr, "
                                     "CodigoEvento, ReferEvento, ValorEvento",
                                     6, kCalculoEventoRowsPerInsert)) {}

SqliteStatement& DemoTableWriter::StatementOf(DemoTable table) {
  switch (table) {
    case DemoTable::kTipoContrato:
      return tipoContrato_;
    case DemoTable::kEvento:
      return evento_;
    case DemoTable::kSituacao:
      return situacao_;
    case DemoTable::kEmpresa:
      return empresa_;
    case DemoTable::kEstab:
      return estab_;
    case DemoTable::kOrganograma:
      return organograma_;
    case DemoTable::kFuncionario:
      return funcionario_;
    case DemoTable::kFuncLocal:
      return funcLocal_;
    case DemoTable::kAfastamento:
      return afastamento_;
    case DemoTable::kReciboFerias:
      return reciboFerias_;
    case DemoTable::kFeriasEvento:
      return feriasEvento_;
    case DemoTable::kPeriodoCalculo:
      return periodoCalculo_;
    case DemoTable::kFuncPerCalculo:
    case DemoTable::kCalculoEvento:
      break;
  }
  return funcPerCalculo_;
}

void DemoTableWriter::AddRow(DemoTable table, std::span<const SqlValue> row) {
  if (table == DemoTable::kCalculoEvento)
    calculoEvento_.Add(row);
  else
    StatementOf(table).Run(row);
}

void DemoTableWriter::Flush() {
  calculoEvento_.Flush();
}

}  // namespace payroll
