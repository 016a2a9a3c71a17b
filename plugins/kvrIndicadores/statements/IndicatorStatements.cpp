// The fourteen indicator statements. Each gives its own parts in the order of the skeleton
// (TPartesSQL::Montar): own columns and body, period restriction, own grouping columns.
// Where the corrected figures (the default) and the original ones differ, both texts are
// here, side by side.
#include <string>

#include "nrw/Variant.h"
#include "statements/SharedBlocks.h"
#include "statements/Statements.h"

namespace kvrSQL {

namespace {

// The payroll events of the base salary and of the minimum wage.
constexpr int kEventoSalario = 5002;
constexpr int kEventoSalarioMinimo = 5015;

// A statement's own text over the calculation join, which may name the base salary event.
std::string CalculoComEvento(std::string_view AModelo) {
  return Sql(AModelo, {{"JuncaoCalculo", JuncaoCalculo()},
                       {"EventoSalario", nrw::ValorParaSQL(nrw::Variant(kEventoSalario))}});
}

}  // namespace

// With the corrected figures pData also bounds the admission date, whatever the period: the
// statement counts the employees in force at pData.
std::string SQLFUNCPRIM(const TPartesSQL& p) {
  if (!p.Original) {
    return p.Montar({.ColunasECorpo = ColunasECorpoEfetivoDia(p),
                     .RestricaoPeriodo = " and f.dataadm <= :pData ",
                     .Agrupamento = " f.DataAdm ",
                     .PeriodoSempre = true});
  }
  return p.Montar({.ColunasECorpo = ColunasECorpoEfetivoDia(p),
                   .RestricaoPeriodo = p.Texto(" and f.dataadm <= {DataInicial} "),
                   .Agrupamento = " f.DataAdm "});
}

std::string SQLFUNULT(const TPartesSQL& p) {
  if (!p.Original)
    return SQLFUNCPRIM(p);
  return p.Montar({.ColunasECorpo = ColunasECorpoEfetivoDia(p),
                   .RestricaoPeriodo = p.Texto(" and f.dataadm <= {DataFinal}"),
                   .Agrupamento = " f.DataAdm "});
}

std::string SQLADM(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          f.DataAdm, Count(fl.CodigoFuncContr) Valor
          from Funcionario f, FuncLocal fl
          where F.CodigoEmpresa = FL.CodigoEmpresa
            and F.CodigoFuncContr = FL.CodigoFuncContr
            and F.DataAdm = fl.DataTransf
          )"),
      .RestricaoPeriodo = p.Texto(" and f.dataadm between {DataInicial} and {DataFinal} "),
      .Agrupamento = " f.DataAdm ",
  });
}

// The original figures count only employees both admitted and dismissed within the period.
std::string SQLDEM(const TPartesSQL& p) {
  std::string periodo = p.Texto(" and f.DataDem between {DataInicial} and {DataFinal} ");
  if (p.Original)
    periodo += p.Texto(" and f.dataadm between {DataInicial} and {DataFinal} ");
  return p.Montar({
      .ColunasECorpo = p.Texto(R"(
          f.DataDem, count(FL.CodigoFuncContr) Valor
          from Funcionario F, FuncLocal FL
          where F.CodigoEmpresa = FL.CodigoEmpresa
            and F.CodigoFuncContr = FL.CodigoFuncContr
            and FL.DataTransf = (select max(B.DataTransf)
                                 from FuncLocal B
                                 where B.CodigoEmpresa = FL.CodigoEmpresa
                                   and B.CodigoFuncContr = FL.CodigoFuncContr
                                   and B.DataTransf < {DataFinal}))"),
      .RestricaoPeriodo = periodo,
      .Agrupamento = " f.DataDem ",
  });
}

// The corrected figures count each employee once per competence, also when the competence
// has several calculation periods.
std::string SQLSEXO(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          f.Sexo, pc.Compet, {Contagem} Valor
          {Corpo})",
                           {{"Contagem", p.Original ? "count(f.CodigoFuncContr)"
                                                    : "count(distinct f.CodigoFuncContr)"},
                            {"Corpo", CorpoEfetivoPeriodo(p)}}),
      .RestricaoPeriodo = p.Texto(" and (f.DataDem >={DataInicial} or f.DataDem is null) ") +
                          RestricaoCompetencia(p),
      .Agrupamento = " f.sexo, pc.Compet ",
  });
}

// The original figures take the final date in the dismissal condition; the corrected ones
// the initial date, as the sex statement does, so that the age rows add up to the sex rows.
std::string SQLIdade(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          f.DataAdm, f.DataNasc, pc.Compet, {Contagem} Valor
          {Corpo})",
                           {{"Contagem", p.Original ? "count(f.CodigoFuncContr)"
                                                    : "count(distinct f.CodigoFuncContr)"},
                            {"Corpo", CorpoEfetivoPeriodo(p)}}),
      .RestricaoPeriodo =
          p.Texto(p.Original ? " and (f.DataDem >={DataFinal} or f.DataDem is null) "
                             : " and (f.DataDem >={DataInicial} or f.DataDem is null) ") +
          RestricaoCompetencia(p),
      .Agrupamento = " f.DataAdm, f.DataNasc, pc.Compet ",
  });
}

std::string SQLSalarios(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, count(ce.CodigoFuncContr) Funcs, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where ce.CodigoEvento = {EventoSalario}
          )"),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet ",
  });
}

// No WHERE clause: the event condition, the filters and the competence restriction extend
// the join condition of PeriodoCalculo.
std::string SQLFaixaSalarial(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, ce.CodigoFuncContr, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          and ce.CodigoEvento = {EventoSalario}
          )"),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet, ce.CodigoFuncContr ",
  });
}

std::string SQLHoraFaltas(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, sum(ce.ReferEvento) Horas, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where (e.CodigoEstrut = '02.05.01.01'
                 or e.CodigoEstrut = '02.05.02.01'
                 or e.CodigoEstrut = '02.07.01.01'
                 or e.CodigoEstrut = '02.07.01.02'
                 or e.CodigoEstrut = '02.07.01.03'
                 or e.CodigoEstrut = '02.07.01.04'
                 or e.CodigoEstrut = '02.07.01.05'
                 or e.CodigoEstrut = '02.07.01.06'
                 or e.CodigoEstrut = '02.07.02.01'
                 or e.CodigoEstrut = '02.07.02.02'
                 or e.CodigoEstrut = '02.07.02.03'
                 or e.CodigoEstrut = '02.07.02.04'
                 or e.CodigoEstrut = '02.07.02.05'
                 or e.CodigoEstrut = '02.07.02.06'))"),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet ",
  });
}

std::string SQLHoraExtras(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, sum(ce.ReferEvento) Horas, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where (e.CodigoEstrut = '01.01.08.01'
                 or e.CodigoEstrut = '01.01.08.02'
                 or e.CodigoEstrut = '01.01.09.01'
                 or e.CodigoEstrut = '01.01.09.02'
                 ))"),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet ",
  });
}

std::string SQLSocios(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, count(ce.CodigoFuncContr) Funcs, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where e.CodigoProced = 4
          )"),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet ",
  });
}

// The structure code is written Codigoestrut in the select list and CodigoEstrut in the
// group by; result columns are looked up without regard to case.
std::string SQLEventoCustos(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, ce.CodigoEvento, e.Codigoestrut, e.CodigoProced, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where 0 = 0
          )"),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet, ce.CodigoEvento, e.CodigoEstrut, e.CodigoProced ",
  });
}

// The original figures count event rows as CountFunc; the corrected ones the employees
// whose holidays start on the date.
std::string SQLFerias(const TPartesSQL& p) {
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          FE.DataInicialFerias, {Contagem} CountFunc, sum(FE.ValorEvento) Valor
          from FeriasEvento FE, ReciboFerias RF, FuncLocal FL, Evento E
          where FE.CodigoEvento = E.CodigoEvento
            and FE.CodigoEmpresa = RF.CodigoEmpresa
            and FE.CodigoFuncContr = RF.CodigoFuncContr
            and FE.DataInicial = RF.DataInicial
            and FE.DataInicialFerias = RF.DataInicialFerias
            and RF.CodigoEmpresa = FL.CodigoEmpresa
            and RF.CodigoFuncContr = FL.CodigoFuncContr
            and RF.TipoRecibo <> 3
            and E.CodigoEstrut <> '97.07.01'and E.CodigoEstrut <> '97.07.02'
            and FL.DataTransf = (select max(FL2.DataTransf)
                                 from FuncLocal FL2
                                 where FL2.CodigoEmpresa = RF.CodigoEmpresa
                                   and FL2.CodigoFuncContr = RF.CodigoFuncContr
                                   and FL2.Datatransf < {DataHoraFinal}))",
                           {{"Contagem", p.Original ? "count(RF.CodigoFuncContr)"
                                                    : "count(distinct RF.CodigoFuncContr)"},
                            {"DataHoraFinal", p.DataHoraFinal}}),
      .RestricaoPeriodo =
          p.Texto(" and FE.DataInicialFerias between {DataInicial} and {DataHoraFinal}"),
      .Agrupamento = " FE.DataInicialFerias ",
  });
}

// The leaves open at a moment: with the original figures the final date, the location row
// dated within the period; with the corrected ones the parameter pData, one execution per
// month. Ordered by its first two columns at every level.
std::string SQLAfastamento(const TPartesSQL& p) {
  const std::string momento = p.Original ? p.DataFinal : ":pData";
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          a.DataAfast, count(f.CodigoFuncContr) CountFunc
          from Afastamento a, Funcionario f, FuncLocal fl, Situacao s
          where a.CodigoSit = s.CodigoSit
            and a.CodigoEmpresa = f.CodigoEmpresa
            and a.CodigoFuncContr = f.CodigoFuncContr
            and f.CodigoEmpresa = fl.codigoEmpresa
            and f.CodigoFuncContr = fl.CodigoFuncContr
            and fl.DataTransf = (select max(fl2.DataTransf)
                                 from FuncLocal fl2
                                 where fl2.CodigoEmpresa = f.CodigoEmpresa
                                   and fl2.CodigoFuncContr = f.CodigoFuncContr
                                   and fl2.DataTransf < {Momento})and a.DataAfast <= {Momento}
            and (a.DataTermino > {Momento} or a.DataTermino is null)
            and s.TipoSit <> '99')",
                           {{"Momento", momento}}),
      .RestricaoPeriodo =
          p.Original ? p.Texto(" and fl.DataTransf between {DataInicial} and {DataFinal} ") : "",
      .Agrupamento = " a.DataAfast ",
      .Ordem = "order by 1,2 ",
  });
}

std::string SQLValorEvento() {
  return Sql(R"(
      select ce.CodigoEmpresa, ce.ValorEvento
      from CalculoEvento ce
      join PeriodoCalculo p
        on (p.CodigoEmpresa = ce.CodigoEmpresa and p.CodigoPerCalculo = ce.CodigoPerCalculo)
      where p.Compet = :pCompet and ce.CodigoEvento = {Evento}
        and ce.CodigoEmpresa = :pCodigoEmpresa
      )",
             {{"Evento", nrw::ValorParaSQL(nrw::Variant(kEventoSalarioMinimo))}});
}

}  // namespace kvrSQL
