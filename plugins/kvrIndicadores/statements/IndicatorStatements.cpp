// The indicator statements. Each gives its own parts in the order of the skeleton
// (TPartesSQL::Montar): own columns and body, period restriction, own grouping columns.
// Where the corrected figures (the default) and the original ones differ, both texts are
// here, side by side; the transfers and the minimum wages of the salary bands are the
// corrected figures' own.
#include <string>

#include "frame/EstruturasDeTributos.h"
#include "nrw/Variant.h"
#include "statements/SharedBlocks.h"
#include "statements/Statements.h"

namespace kvrSQL {

namespace {

// The payroll events of the base salary and of the minimum wage.
constexpr int kEventoSalario = 5002;
constexpr int kEventoSalarioMinimo = 5015;

// A statement's own text over the calculation join, which may name the base salary event
// and, as {Eventos}, a condition on the events.
std::string CalculoComEvento(std::string_view AModelo, std::string_view AEventos = {}) {
  return Sql(AModelo, {{"JuncaoCalculo", JuncaoCalculo()},
                       {"EventoSalario", nrw::ValorParaSQL(nrw::Variant(kEventoSalario))},
                       {"Eventos", AEventos}});
}

// The structure codes of the absence hours and of the overtime hours.
constexpr std::string_view kEstruturasFaltas[] = {
    "02.05.01.01", "02.05.02.01", "02.07.01.01", "02.07.01.02", "02.07.01.03",
    "02.07.01.04", "02.07.01.05", "02.07.01.06", "02.07.02.01", "02.07.02.02",
    "02.07.02.03", "02.07.02.04", "02.07.02.05", "02.07.02.06"};
constexpr std::string_view kEstruturasExtras[] = {"01.01.08.01", "01.01.08.02", "01.01.09.01",
                                                  "01.01.09.02"};

// The corrected figures name the events of a condition on Evento before the calculations
// are joined, so that the database searches only those events' calculations of each period
// (through CalculoEvento_Evento) instead of testing every calculation of the period.
std::string EventosDaCondicao(std::string_view ACondicao) {
  return Sql("ce.CodigoEvento in (select ev.CodigoEvento from Evento ev where {Condicao})",
             {{"Condicao", ACondicao}});
}

template <size_t N>
std::string EventosDasEstruturas(const std::string_view (&AEstruturas)[N]) {
  std::string lista;
  for (std::string_view codigo : AEstruturas) {
    lista += lista.empty() ? "(" : ", ";
    lista += nrw::ValorParaSQL(nrw::Variant(std::string(codigo)));
  }
  return EventosDaCondicao("ev.CodigoEstrut in " + lista + ")");
}

// The corrected figures' hours and value of the events that `AEventos` names.
std::string HorasDosEventos(const TPartesSQL& p, const std::string& AEventos) {
  return p.Montar({
      .ColunasECorpo = CalculoComEvento(R"(
          pc.Compet, sum(ce.ReferEvento) Horas, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where {Eventos}
          )",
                                        AEventos),
      .RestricaoPeriodo = RestricaoCompetencia(p),
      .Agrupamento = " pc.Compet ",
  });
}

}  // namespace

// With the corrected figures the headcount at a month's close (pData), by location, sex and
// birth date: types 1 and 4 and their breakdowns by sex and age read this one statement.
std::string SQLQuadro(const TPartesSQL& p) {
  return p.Montar({.ColunasECorpo = ColunasECorpoQuadro(), .Agrupamento = " f.Sexo, f.DataNasc "});
}

std::string SQLFUNCPRIM(const TPartesSQL& p) {
  if (!p.Original)
    return SQLQuadro(p);
  return p.Montar({.ColunasECorpo = ColunasECorpoEfetivoDia(),
                   .RestricaoPeriodo = p.Texto(" and f.dataadm <= {DataInicial} "),
                   .Agrupamento = " f.DataAdm "});
}

std::string SQLFUNULT(const TPartesSQL& p) {
  if (!p.Original)
    return SQLQuadro(p);
  return p.Montar({.ColunasECorpo = ColunasECorpoEfetivoDia(),
                   .RestricaoPeriodo = p.Texto(" and f.dataadm <= {DataFinal}"),
                   .Agrupamento = " f.DataAdm "});
}

// The corrected figures' admissions and dismissals: the counted contracts whose date
// `AData` (f.DataAdm, f.DataDem) falls in the period, each by its location on that day.
std::string ContadosNaData(const TPartesSQL& p, std::string_view AData) {
  return p.Montar({
      .ColunasECorpo =
          Sql(R"(
          {Data}, Count(*) Valor
          from Funcionario f, FuncLocal fl, TipoContrato tp
          where fl.CodigoEmpresa = f.CodigoEmpresa
            and fl.CodigoFuncContr = f.CodigoFuncContr
            and {Local}
            {Contado}
          )",
              {{"Data", AData}, {"Local", LocalNoDia("f", AData)}, {"Contado", ContratoContado()}}),
      .RestricaoPeriodo =
          Sql(" and {Data} between {DataInicial} and {DataFinal} ",
              {{"Data", AData}, {"DataInicial", p.DataInicial}, {"DataFinal", p.DataFinal}}),
      .Agrupamento = Sql(" {Data} ", {{"Data", AData}}),
  });
}

// The corrected figures count the contracts of the headcounts, each by its location on the
// admission day.
std::string SQLADM(const TPartesSQL& p) {
  if (!p.Original)
    return ContadosNaData(p, "f.DataAdm");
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

// The original figures count only employees both admitted and dismissed within the period,
// each by the latest location row before the final date; the corrected ones the contracts
// of the headcounts, each by its location on the dismissal day.
std::string SQLDEM(const TPartesSQL& p) {
  if (!p.Original)
    return ContadosNaData(p, "f.DataDem");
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
      .RestricaoPeriodo = p.Texto(" and f.DataDem between {DataInicial} and {DataFinal} ") +
                          p.Texto(" and f.dataadm between {DataInicial} and {DataFinal} "),
      .Agrupamento = " f.DataDem ",
  });
}

// A location row of a counted contract dated after its admission day, and not after its
// dismissal day, whose group at the level differs from that of the row before it: one
// transfer out of the earlier row's group and one into the row's. The statement of the
// received transfers groups by the row (fl), that of the ceded ones by the row before it
// (fl there, the row being "nova"). At level 1 a contract never changes company. At level 3
// EntreFiliais counts those of the moves that change establishment too: an establishment's
// subtotal shows them, as level 2 does.
std::string SQLTransferencias(const TPartesSQL& p, bool ARecebidas) {
  if (p.Original || p.Quebra < 2)
    return {};
  const std::string_view nova = ARecebidas ? "fl" : "nova";
  const std::string_view anterior = ARecebidas ? "ant" : "fl";
  const std::string mudouDeFilial =
      Sql("{A}.CodigoEstab <> {N}.CodigoEstab", {{"A", anterior}, {"N", nova}});
  const std::string mudouDeGrupo =
      p.Quebra >= 3 ? Sql("({MudouDeFilial} or {A}.ClassifOrgan <> {N}.ClassifOrgan)",
                          {{"MudouDeFilial", mudouDeFilial}, {"A", anterior}, {"N", nova}})
                    : mudouDeFilial;
  const std::string entreFiliais =
      p.Quebra >= 3 ? Sql(", sum(case when {MudouDeFilial} then 1 else 0 end) EntreFiliais",
                          {{"MudouDeFilial", mudouDeFilial}})
                    : std::string();
  const std::string corpo = Sql(R"(
      {N}.DataTransf, Count(*) Valor{EntreFiliais}
      from FuncLocal {N}, FuncLocal {A}, Funcionario f, TipoContrato tp
      where f.CodigoEmpresa = {N}.CodigoEmpresa
        and f.CodigoFuncContr = {N}.CodigoFuncContr
        and {A}.CodigoEmpresa = {N}.CodigoEmpresa
        and {A}.CodigoFuncContr = {N}.CodigoFuncContr
        and {A}.DataTransf = (select max(b.DataTransf)
                              from FuncLocal b
                              where b.CodigoEmpresa = {N}.CodigoEmpresa
                                and b.CodigoFuncContr = {N}.CodigoFuncContr
                                and b.DataTransf < {N}.DataTransf)
        and {MudouDeGrupo}
        and {N}.DataTransf > f.DataAdm
        and ({N}.DataTransf <= f.DataDem or f.DataDem is null)
        {Contado}
      )",
                                {{"N", nova},
                                 {"A", anterior},
                                 {"EntreFiliais", entreFiliais},
                                 {"MudouDeGrupo", mudouDeGrupo},
                                 {"Contado", ContratoContado()}});
  return p.Montar({
      .ColunasECorpo = corpo,
      .RestricaoPeriodo =
          Sql(" and {N}.DataTransf between {DataInicial} and {DataFinal} ",
              {{"N", nova}, {"DataInicial", p.DataInicial}, {"DataFinal", p.DataFinal}}),
      .Agrupamento = Sql(" {N}.DataTransf ", {{"N", nova}}),
  });
}

std::string SQLTransfRecebidas(const TPartesSQL& p) {
  return SQLTransferencias(p, true);
}

std::string SQLTransfCedidas(const TPartesSQL& p) {
  return SQLTransferencias(p, false);
}

// The original figures count employee and calculation-period pairs, each by the latest
// location row before the final date; the corrected ones break the last day's headcount down.
std::string SQLSEXO(const TPartesSQL& p) {
  if (!p.Original)
    return SQLQuadro(p);
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          f.Sexo, pc.Compet, count(f.CodigoFuncContr) Valor
          {Corpo})",
                           {{"Corpo", CorpoEfetivoPeriodo(p)}}),
      .RestricaoPeriodo = p.Texto(" and (f.DataDem >={DataInicial} or f.DataDem is null) ") +
                          RestricaoCompetencia(p),
      .Agrupamento = " f.sexo, pc.Compet ",
  });
}

std::string SQLIdade(const TPartesSQL& p) {
  if (!p.Original)
    return SQLQuadro(p);
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          f.DataAdm, f.DataNasc, pc.Compet, count(f.CodigoFuncContr) Valor
          {Corpo})",
                           {{"Corpo", CorpoEfetivoPeriodo(p)}}),
      .RestricaoPeriodo =
          p.Texto(" and (f.DataDem >={DataFinal} or f.DataDem is null) ") + RestricaoCompetencia(p),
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
  if (!p.Original)
    return HorasDosEventos(p, EventosDasEstruturas(kEstruturasFaltas));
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
  if (!p.Original)
    return HorasDosEventos(p, EventosDasEstruturas(kEstruturasExtras));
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
      .ColunasECorpo = CalculoComEvento(
          R"(
          pc.Compet, count(ce.CodigoFuncContr) Funcs, sum(ce.ValorEvento) Valor
          {JuncaoCalculo}
          where {Eventos}
          )",
          p.Original ? "e.CodigoProced = 4" : EventosDaCondicao("ev.CodigoProced = 4")),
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

// The corrected figures' holiday pay leaves out the receipt's two totals and the INSS and
// IRRF withheld on it: "('97.07.01', ..., '98.03.06')".
std::string EstruturasForaDasFerias() {
  std::string lista;
  const auto acrescentar = [&](const auto& codigos) {
    for (std::string_view codigo : codigos) {
      lista += lista.empty() ? "(" : ", ";
      lista += nrw::ValorParaSQL(nrw::Variant(std::string(codigo)));
    }
  };
  acrescentar(kvrEstruturas::kTotaisDeFerias);
  acrescentar(kvrEstruturas::kINSS);
  acrescentar(kvrEstruturas::kIRRF);
  return lista + ")";
}

// The original figures count event rows as CountFunc and sum every event but the totals,
// each employee by the latest location row before the final date; the corrected ones count
// the employees whose holidays start on the date and sum their holiday pay, each by the
// location on the holidays' first day.
std::string SQLFerias(const TPartesSQL& p) {
  if (!p.Original) {
    return p.Montar({
        .ColunasECorpo = Sql(R"(
            FE.DataInicialFerias, count(distinct RF.CodigoFuncContr) CountFunc,
            sum(case when E.CodigoEstrut in {Fora} then 0 else FE.ValorEvento end) Valor
            from FeriasEvento FE, ReciboFerias RF, FuncLocal fl, Evento E
            where FE.CodigoEvento = E.CodigoEvento
              and FE.CodigoEmpresa = RF.CodigoEmpresa
              and FE.CodigoFuncContr = RF.CodigoFuncContr
              and FE.DataInicial = RF.DataInicial
              and FE.DataInicialFerias = RF.DataInicialFerias
              and RF.TipoRecibo <> 3
              and fl.CodigoEmpresa = RF.CodigoEmpresa
              and fl.CodigoFuncContr = RF.CodigoFuncContr
              and {Local}
            )",
                             {{"Fora", EstruturasForaDasFerias()},
                              {"Local", LocalNoDia("RF", "RF.DataInicialFerias")}}),
        .RestricaoPeriodo =
            p.Texto(" and FE.DataInicialFerias between {DataInicial} and {DataHoraFinal}"),
        .Agrupamento = " FE.DataInicialFerias ",
    });
  }
  return p.Montar({
      .ColunasECorpo = Sql(R"(
          FE.DataInicialFerias, count(RF.CodigoFuncContr) CountFunc, sum(FE.ValorEvento) Valor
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
                           {{"DataHoraFinal", p.DataHoraFinal}}),
      .RestricaoPeriodo =
          p.Texto(" and FE.DataInicialFerias between {DataInicial} and {DataHoraFinal}"),
      .Agrupamento = " FE.DataInicialFerias ",
  });
}

// The leaves open at a moment. The original figures: at the final date, by start date, each
// employee by the latest location row before the final date when that row is dated within
// the period, ordered by the first two columns at every level. The corrected ones: at
// pData, a month's close, one execution per month, by the kind of situation (TipoSit) and
// the location then; the run tells the two lines' kinds apart.
std::string SQLAfastamento(const TPartesSQL& p) {
  if (!p.Original) {
    return p.Montar({
        .ColunasECorpo = Sql(R"(
            s.TipoSit, count(*) CountFunc
            from Afastamento a, FuncLocal fl, Situacao s
            where a.CodigoSit = s.CodigoSit
              and fl.CodigoEmpresa = a.CodigoEmpresa
              and fl.CodigoFuncContr = a.CodigoFuncContr
              and {Local}
              and a.DataAfast <= :pData
              and (a.DataTermino > :pData or a.DataTermino is null)
              and s.TipoSit <> '99'
            )",
                             {{"Local", LocalNoDia("a", ":pData")}}),
        .Agrupamento = " s.TipoSit ",
    });
  }
  return p.Montar({
      .ColunasECorpo = p.Texto(R"(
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
                                   and fl2.DataTransf < {DataFinal})and a.DataAfast <= {DataFinal}
            and (a.DataTermino > {DataFinal} or a.DataTermino is null)
            and s.TipoSit <> '99')"),
      .RestricaoPeriodo = p.Texto(" and fl.DataTransf between {DataInicial} and {DataFinal} "),
      .Agrupamento = " a.DataAfast ",
      .Ordem = "order by 1,2 ",
  });
}

// The minimum wage (event 5015) of every company in every competence up to the final date,
// one value for each (the highest, where several calculation periods carry one); a value
// of zero is none. The salary bands of the corrected figures divide by the one of their
// company and competence, or by its latest earlier one.
std::string SQLSalarioMinimo(const TPartesSQL& p) {
  if (p.Original)
    return {};
  return Sql(R"(
      select pc.CodigoEmpresa, pc.Compet, max(ce.ValorEvento) ValorEvento
      from CalculoEvento ce
      join PeriodoCalculo pc
        on pc.CodigoEmpresa = ce.CodigoEmpresa and pc.CodigoPerCalculo = ce.CodigoPerCalculo
      where ce.CodigoEvento = {Evento} and ce.ValorEvento > 0 and pc.Compet <= {DataHoraFinal}
      group by pc.CodigoEmpresa, pc.Compet
      order by 1, 2
      )",
             {{"Evento", nrw::ValorParaSQL(nrw::Variant(kEventoSalarioMinimo))},
              {"DataHoraFinal", p.DataHoraFinal}});
}

// The competences with a payroll calculated (a PeriodoCalculo), of every company, in the
// period: a stock's period figure averages those months only.
std::string SQLMesesComFolha(const TPartesSQL& p) {
  if (p.Original)
    return {};
  return Sql(R"(
      select pc.CodigoEmpresa, pc.Compet
      from PeriodoCalculo pc
      where pc.Compet <= {DataHoraFinal}{DesdeOInicio}
      group by pc.CodigoEmpresa, pc.Compet
      order by 1, 2
      )",
             {{"DataHoraFinal", p.DataHoraFinal},
              {"DesdeOInicio",
               p.ComPeriodo ? p.Texto(" and pc.Compet >= {DataInicial}") : std::string()}});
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
