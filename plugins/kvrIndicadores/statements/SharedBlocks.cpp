// The shared blocks that depend on the period's literals.
#include "statements/SharedBlocks.h"

namespace kvrSQL {

std::string CorpoEfetivoPeriodo(const TPartesSQL& _APartes) {
  return Juntar({
      "from Funcionario f, ",
      "Funclocal fl, ",
      "FuncPerCalculo fpc, ",
      "PeriodoCalculo pc ",
      "where fl.CodigoEmpresa = f.CodigoEmpresa ",
      "and fl.CodigoFuncContr = f.CodigoFuncContr ",
      "and fl.CodigoEmpresa = fpc.CodigoEmpresa ",
      "and fl.CodigoFuncContr = fpc.CodigoFuncContr ",
      "and fl.DataTransf = fpc.DataLocal ",
      "and fpc.CodigoEmpresa = pc.CodigoEmpresa ",
      "and fpc.CodigoPerCalculo = pc.CodigoPerCalculo ",
      "and fl.DataTransf = (select MAX(FuncLocal.DataTransf) ",
      "from FuncLocal ",
      "where FuncLocal.CodigoEmpresa = f.CodigoEmpresa ",
      "and FuncLocal.CodigoFuncContr = f.CodigoFuncContr ",
      "and FuncLocal.DataTransf < ",
      _APartes.DataFinal,
      ")",
  });
}

std::string RestricaoCompetencia(const TPartesSQL& _APartes) {
  return Juntar({
      " and pc.Compet between ",
      _APartes.DataInicial,
      " and ",
      _APartes.DataHoraFinal,
  });
}

}  // namespace kvrSQL
