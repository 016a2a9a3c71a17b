// The shared blocks of the indicator statements.
#include "statements/SharedBlocks.h"

namespace kvrSQL {

// Builds fragments of SQL text; nothing here runs a query. Each raw string goes through Sql,
// directly or by TPartesSQL::Texto, which turns a line break and the indentation after it into one
// blank and fills in the {Name} marks. The fragments meet through their table aliases:
// RestricaoCompetencia reads pc, which JuncaoCalculo supplies, and ContratoContado reads f and tp,
// which ColunasECorpoQuadro supplies. Renaming an alias in one place therefore breaks the
// statements that combine them.
std::string JuncaoCalculo() {
  return Sql(R"(from FuncPerCalculo fpc
      join FuncLocal fl
        on fpc.CodigoEmpresa = fl.CodigoEmpresa
        and fpc.CodigoFuncContr = fl.CodigoFuncContr
        and fpc.DataLocal = fl.DataTransf
      join CalculoEvento ce
        on fpc.CodigoEmpresa = ce.CodigoEmpresa
        and fpc.CodigoPerCalculo = ce.CodigoPerCalculo
        and fpc.CodigoFuncContr = ce.CodigoFuncContr
      join Evento e
        on ce.CodigoEvento = e.CodigoEvento
      join PeriodoCalculo pc
        on fpc.CodigoEmpresa = pc.CodigoEmpresa
        and fpc.CodigoPerCalculo = pc.CodigoPerCalculo)");
}

// The location row has to pass two tests: be the latest before {DataFinal} and be the one the
// period was calculated with. With rows of 1 January and 1 March and a final date of 31 March,
// periods whose DataLocal is 1 January drop out. The comparison is strict, so a row dated on the
// final date itself does not count.
std::string CorpoEfetivoPeriodo(const TPartesSQL& APartes) {
  return APartes.Texto(R"(from Funcionario f, Funclocal fl, FuncPerCalculo fpc, PeriodoCalculo pc
      where fl.CodigoEmpresa = f.CodigoEmpresa
        and fl.CodigoFuncContr = f.CodigoFuncContr
        and fl.CodigoEmpresa = fpc.CodigoEmpresa
        and fl.CodigoFuncContr = fpc.CodigoFuncContr
        and fl.DataTransf = fpc.DataLocal
        and fpc.CodigoEmpresa = pc.CodigoEmpresa
        and fpc.CodigoPerCalculo = pc.CodigoPerCalculo
        and fl.DataTransf = (select MAX(FuncLocal.DataTransf)
                             from FuncLocal
                             where FuncLocal.CodigoEmpresa = f.CodigoEmpresa
                               and FuncLocal.CodigoFuncContr = f.CodigoFuncContr
                               and FuncLocal.DataTransf < {DataFinal}))");
}

// Starts inside a select list, after the columns the caller has written. The line breaks at both
// ends become single blanks, which keep the text apart from its neighbours. A contract dismissed
// on pData itself still counts here.
std::string ColunasECorpoEfetivoDia() {
  return Sql(R"(
      f.DataAdm, Count(*) Valor
      from Funcionario f, FuncLocal fl, TipoContrato tp
      where fl.CodigoEmpresa = f.CodigoEmpresa
        and fl.CodigoFuncContr = f.CodigoFuncContr
        and fl.DataTransf = (select MAX(FuncLocal.DataTransf)
                             from FuncLocal
                             where FuncLocal.CodigoEmpresa = f.CodigoEmpresa
                               and FuncLocal.CodigoFuncContr = f.CodigoFuncContr
                               and FuncLocal.TipoTransf = 1
                               and FuncLocal.DataTransf > :pData)
        and (f.DataDem >= :pData or f.DataDem is null)
        and f.CodigoTipoContr = tp.CodigoTipoContr
        and tp.ConstaCaged = 1
      )");
}

// With rows of 10 January and 5 March, 1 February gives 10 January by the first subquery; 1
// January finds no earlier row, so coalesce takes the minimum, again 10 January. The condition
// compares dates alone: the statement around it must tie fl to the same contract.
std::string LocalNoDia(std::string_view AContrato, std::string_view ADia) {
  return Sql(R"(fl.DataTransf = coalesce((select max(l.DataTransf)
                                         from FuncLocal l
                                         where l.CodigoEmpresa = {C}.CodigoEmpresa
                                           and l.CodigoFuncContr = {C}.CodigoFuncContr
                                           and l.DataTransf <= {Dia}),
                                        (select min(l.DataTransf)
                                         from FuncLocal l
                                         where l.CodigoEmpresa = {C}.CodigoEmpresa
                                           and l.CodigoFuncContr = {C}.CodigoFuncContr)))",
             {{"C", AContrato}, {"Dia", ADia}});
}

std::string ContratoContado() {
  return "and f.CodigoTipoContr = tp.CodigoTipoContr and tp.ConstaCaged = 1";
}

// A dismissal at or before pData takes the contract out of the count, while an admission at pData
// is in. Both inserted conditions arrive already expanded, since Sql does not scan the values it
// inserts.
std::string ColunasECorpoQuadro() {
  return Sql(R"(
      f.Sexo, f.DataNasc, Count(*) Valor
      from Funcionario f, FuncLocal fl, TipoContrato tp
      where fl.CodigoEmpresa = f.CodigoEmpresa
        and fl.CodigoFuncContr = f.CodigoFuncContr
        and {Local}
        and f.DataAdm <= :pData
        and (f.DataDem > :pData or f.DataDem is null)
        {Contado}
      )",
             {{"Local", LocalNoDia("f", ":pData")}, {"Contado", ContratoContado()}});
}

// The leading blank keeps "and" apart from the text it is appended to. Both ends of the range are
// included.
std::string RestricaoCompetencia(const TPartesSQL& APartes) {
  return APartes.Texto(" and pc.Compet between {DataInicial} and {DataHoraFinal}");
}

}  // namespace kvrSQL
