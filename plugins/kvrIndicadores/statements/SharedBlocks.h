// Blocks of SQL that several indicator statements share, written once here: the calculation
// join, the period and day headcount bodies, the competence restriction and the chains of
// absence and overtime structure codes.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "statements/PartesSQL.h"

namespace kvrSQL {

// Every calculated event of an employee in a calculation period, with the location row in
// force for that calculation, the event's definition and the period's competence.
inline constexpr char JuncaoCalculo[] =
    "from FuncPerCalculo fpc "
    "join FuncLocal fl "
    "on fpc.CodigoEmpresa = fl.CodigoEmpresa "
    "and fpc.CodigoFuncContr = fl.CodigoFuncContr "
    "and fpc.DataLocal = fl.DataTransf "
    "join CalculoEvento ce "
    "on fpc.CodigoEmpresa = ce.CodigoEmpresa "
    "and fpc.CodigoPerCalculo = ce.CodigoPerCalculo "
    "and fpc.CodigoFuncContr = ce.CodigoFuncContr "
    "join Evento e "
    "on ce.CodigoEvento = e.CodigoEvento "
    "join PeriodoCalculo pc "
    "on fpc.CodigoEmpresa = pc.CodigoEmpresa "
    "and fpc.CodigoPerCalculo = pc.CodigoPerCalculo ";

// Headcount on one day, the parameter pData: each employee with the latest location row of
// transfer kind 1 after pData, not dismissed before pData, of a contract type that enters
// the CAGED counts. pData occurs twice; one bound value serves both.
inline constexpr char ColunasECorpoEfetivoDia[] =
    " f.DataAdm, "
    "Count(*) Valor "
    "from Funcionario f, "
    "FuncLocal fl, "
    "TipoContrato tp "
    "where fl.CodigoEmpresa = f.CodigoEmpresa "
    "and fl.CodigoFuncContr = f.CodigoFuncContr "
    "and fl.DataTransf = (select MAX(FuncLocal.DataTransf) "
    "from FuncLocal "
    "where FuncLocal.CodigoEmpresa = f.CodigoEmpresa "
    "and FuncLocal.CodigoFuncContr = f.CodigoFuncContr "
    "and FuncLocal.TipoTransf = 1 "
    "and FuncLocal.DataTransf > :pData) "
    "and (f.DataDem >= :pData or f.DataDem is null) "
    "and f.CodigoTipoContr = tp.CodigoTipoContr "
    "and tp.ConstaCaged = 1 ";

// Each employee with the latest location row dated before the final date, joined to every
// calculation period that used that location row.
std::string CorpoEfetivoPeriodo(const TPartesSQL& _APartes);

// Restriction of the calculation join to the competences of the period.
std::string RestricaoCompetencia(const TPartesSQL& _APartes);

// "where (e.CodigoEstrut = 'c1' or e.CodigoEstrut = 'c2' ...", closed by `_AFecho`.
template <std::size_t N>
std::string CadeiaCodigosEstrut(const std::array<std::string_view, N>& _ACodigos,
                                std::string_view _AFecho);

// Structure codes of the absence events.
inline constexpr std::array<std::string_view, 14> CodigosFaltas{
    "02.05.01.01", "02.05.02.01", "02.07.01.01", "02.07.01.02", "02.07.01.03",
    "02.07.01.04", "02.07.01.05", "02.07.01.06", "02.07.02.01", "02.07.02.02",
    "02.07.02.03", "02.07.02.04", "02.07.02.05", "02.07.02.06",
};

// Structure codes of the overtime events.
inline constexpr std::array<std::string_view, 4> CodigosHorasExtras{
    "01.01.08.01",
    "01.01.08.02",
    "01.01.09.01",
    "01.01.09.02",
};

template <std::size_t N>
std::string CadeiaCodigosEstrut(const std::array<std::string_view, N>& _ACodigos,
                                std::string_view _AFecho) {
  std::string cadeia = "where (e.CodigoEstrut = ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0)
      cadeia += " or e.CodigoEstrut = ";
    cadeia += Juntar({"'", _ACodigos[i], "'"});
  }
  cadeia += _AFecho;
  return cadeia;
}

}  // namespace kvrSQL
