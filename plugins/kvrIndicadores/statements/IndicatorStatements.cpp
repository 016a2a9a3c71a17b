// The fourteen indicator statements. Each lists its own pieces in the order of the skeleton
// (TPartesSQL::Montar): own columns and body, period restriction, own grouping columns.
#include <string>

#include "nrw/Variant.h"
#include "statements/SharedBlocks.h"
#include "statements/Statements.h"

namespace kvrSQL {

namespace {

// The payroll event of the base salary.
constexpr int kEventoSalario = 5002;

std::string LiteralEventoSalario() {
  return nrw::ValorParaSQL(nrw::Variant(kEventoSalario));
}

}  // namespace

std::string SQLFUNCPRIM(const TPartesSQL& p) {
  return p.Montar({ColunasECorpoEfetivoDia},
                  {
                      " and f.dataadm <= ",
                      p.DataInicial,
                      " ",
                  },
                  {" f.DataAdm "});
}

std::string SQLFUNULT(const TPartesSQL& p) {
  return p.Montar({ColunasECorpoEfetivoDia},
                  {
                      " and f.dataadm <= ",
                      p.DataFinal,
                  },
                  {" f.DataAdm "});
}

std::string SQLADM(const TPartesSQL& p) {
  return p.Montar(
      {
          " f.DataAdm, ",
          "Count(fl.CodigoFuncContr) Valor ",
          "from Funcionario f, ",
          "FuncLocal fl ",
          "where F.CodigoEmpresa = FL.CodigoEmpresa ",
          "and F.CodigoFuncContr = FL.CodigoFuncContr ",
          "and F.DataAdm = fl.DataTransf ",
      },
      {
          " and f.dataadm between ",
          p.DataInicial,
          " and ",
          p.DataFinal,
          " ",
      },
      {" f.DataAdm "});
}

std::string SQLDEM(const TPartesSQL& p) {
  return p.Montar(
      {
          " f.DataDem, ",
          "count(FL.CodigoFuncContr) Valor ",
          "from Funcionario F, ",
          "FuncLocal FL ",
          "where F.CodigoEmpresa = FL.CodigoEmpresa ",
          "and F.CodigoFuncContr = FL.CodigoFuncContr ",
          "and FL.DataTransf = (select max(B.DataTransf) ",
          "from FuncLocal B ",
          "where B.CodigoEmpresa = FL.CodigoEmpresa ",
          "and B.CodigoFuncContr = FL.CodigoFuncContr ",
          "and B.DataTransf < ",
          p.DataFinal,
          ")",
      },
      {
          " and f.DataDem between ",
          p.DataInicial,
          " and ",
          p.DataFinal,
          " ",
          " and f.dataadm between ",
          p.DataInicial,
          " and ",
          p.DataFinal,
          " ",
      },
      {" f.DataDem "});
}

std::string SQLSEXO(const TPartesSQL& p) {
  return p.Montar(
      {
          " f.Sexo, ",
          "pc.Compet, ",
          "count(f.CodigoFuncContr) Valor ",
          CorpoEfetivoPeriodo(p),
      },
      {
          " and (f.DataDem >=",
          p.DataInicial,
          " or f.DataDem is null) ",
          RestricaoCompetencia(p),
      },
      {
          " f.sexo, ",
          "pc.Compet ",
      });
}

std::string SQLIdade(const TPartesSQL& p) {
  return p.Montar(
      {
          " f.DataAdm, ",
          "f.DataNasc, ",
          "pc.Compet, ",
          "count(f.CodigoFuncContr) Valor ",
          CorpoEfetivoPeriodo(p),
      },
      {
          " and (f.DataDem >=",
          p.DataFinal,
          " or f.DataDem is null) ",
          RestricaoCompetencia(p),
      },
      {
          " f.DataAdm, ",
          "f.DataNasc, ",
          "pc.Compet ",
      });
}

std::string SQLSalarios(const TPartesSQL& p) {
  return p.Montar(
      {
          " pc.Compet, ",
          "count(ce.CodigoFuncContr) Funcs, ",
          "sum(ce.ValorEvento) Valor ",
          JuncaoCalculo,
          "where ce.CodigoEvento = ",
          LiteralEventoSalario(),
          " ",
      },
      {RestricaoCompetencia(p)}, {" pc.Compet "});
}

// No WHERE clause: the event condition, the filters and the competence restriction extend
// the join condition of PeriodoCalculo.
std::string SQLFaixaSalarial(const TPartesSQL& p) {
  return p.Montar(
      {
          " pc.Compet, ",
          "ce.CodigoFuncContr, ",
          "sum(ce.ValorEvento) Valor ",
          JuncaoCalculo,
          "and ce.CodigoEvento = ",
          LiteralEventoSalario(),
          " ",
      },
      {RestricaoCompetencia(p)},
      {
          " pc.Compet, ",
          "ce.CodigoFuncContr ",
      });
}

std::string SQLHoraFaltas(const TPartesSQL& p) {
  return p.Montar(
      {
          " pc.Compet, ",
          "sum(ce.ReferEvento) Horas, ",
          "sum(ce.ValorEvento) Valor ",
          JuncaoCalculo,
          CadeiaCodigosEstrut(CodigosFaltas, ")"),
      },
      {RestricaoCompetencia(p)}, {" pc.Compet "});
}

std::string SQLHoraExtras(const TPartesSQL& p) {
  return p.Montar(
      {
          " pc.Compet, ",
          "sum(ce.ReferEvento) Horas, ",
          "sum(ce.ValorEvento) Valor ",
          JuncaoCalculo,
          CadeiaCodigosEstrut(CodigosHorasExtras, " )"),
      },
      {RestricaoCompetencia(p)}, {" pc.Compet "});
}

std::string SQLSocios(const TPartesSQL& p) {
  return p.Montar(
      {
          " pc.Compet, ",
          "count(ce.CodigoFuncContr) Funcs, ",
          "sum(ce.ValorEvento) Valor ",
          JuncaoCalculo,
          "where e.CodigoProced = 4 ",
      },
      {RestricaoCompetencia(p)}, {" pc.Compet "});
}

// The structure code is written Codigoestrut in the select list and CodigoEstrut in the
// group by; result columns are looked up without regard to case.
std::string SQLEventoCustos(const TPartesSQL& p) {
  return p.Montar(
      {
          " pc.Compet, ",
          "ce.CodigoEvento, ",
          "e.Codigoestrut, ",
          "e.CodigoProced, ",
          "sum(ce.ValorEvento) Valor ",
          JuncaoCalculo,
          "where 0 = 0 ",
      },
      {RestricaoCompetencia(p)},
      {
          " pc.Compet, ",
          "ce.CodigoEvento, ",
          "e.CodigoEstrut, ",
          "e.CodigoProced ",
      });
}

std::string SQLFerias(const TPartesSQL& p) {
  return p.Montar(
      {
          " FE.DataInicialFerias, ",
          "count(RF.CodigoFuncContr) CountFunc, ",
          "sum(FE.ValorEvento) Valor ",
          "from FeriasEvento FE, ",
          "ReciboFerias RF, ",
          "FuncLocal FL, ",
          "Evento E ",
          "where FE.CodigoEvento = E.CodigoEvento ",
          "and FE.CodigoEmpresa = RF.CodigoEmpresa ",
          "and FE.CodigoFuncContr = RF.CodigoFuncContr ",
          "and FE.DataInicial = RF.DataInicial ",
          "and FE.DataInicialFerias = RF.DataInicialFerias ",
          "and RF.CodigoEmpresa = FL.CodigoEmpresa ",
          "and RF.CodigoFuncContr = FL.CodigoFuncContr ",
          "and RF.TipoRecibo <> 3 ",
          "and E.CodigoEstrut <> ",
          "'",
          "97.07.01",
          "'",
          "and E.CodigoEstrut <> ",
          "'",
          "97.07.02",
          "'",
          " and FL.DataTransf = (select max(FL2.DataTransf) ",
          "from FuncLocal FL2 ",
          "where FL2.CodigoEmpresa = RF.CodigoEmpresa ",
          "and FL2.CodigoFuncContr = RF.CodigoFuncContr ",
          "and FL2.Datatransf < ",
          p.DataHoraFinal,
          ")",
      },
      {
          " and FE.DataInicialFerias between ",
          p.DataInicial,
          " and ",
          p.DataHoraFinal,
      },
      {" FE.DataInicialFerias "});
}

// Ordered by its first two columns at every level.
std::string SQLAfastamento(const TPartesSQL& p) {
  return p.MontarComOrdem(
      {
          " a.DataAfast, ",
          "count(f.CodigoFuncContr) CountFunc ",
          "from Afastamento a, ",
          "Funcionario f, ",
          "FuncLocal fl, ",
          "Situacao s ",
          "where a.CodigoSit = s.CodigoSit ",
          "and a.CodigoEmpresa = f.CodigoEmpresa ",
          "and a.CodigoFuncContr = f.CodigoFuncContr ",
          "and f.CodigoEmpresa = fl.codigoEmpresa ",
          "and f.CodigoFuncContr = fl.CodigoFuncContr ",
          "and fl.DataTransf = (select max(fl2.DataTransf) ",
          "from FuncLocal fl2 ",
          "where fl2.CodigoEmpresa = f.CodigoEmpresa ",
          "and fl2.CodigoFuncContr = f.CodigoFuncContr ",
          "and fl2.DataTransf < ",
          p.DataFinal,
          ")",
          "and a.DataAfast <= ",
          p.DataFinal,
          " ",
          "and (a.DataTermino > ",
          p.DataFinal,
          " ",
          "or a.DataTermino is null) ",
          "and s.TipoSit <> ",
          "'",
          "99",
          "'",
      },
      {
          " and fl.DataTransf between ",
          p.DataInicial,
          " and ",
          p.DataFinal,
          " ",
      },
      {" a.DataAfast "}, "order by 1,2 ");
}

}  // namespace kvrSQL
