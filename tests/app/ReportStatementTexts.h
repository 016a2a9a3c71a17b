// The report's indicator statements at grouping level 1 without unit filters, for a period
// given by its literals, as the payroll tests run them against the schema and the demo
// database: the texts the report sends to the payroll database.
#pragma once

#include <string>
#include <vector>

namespace nrwtest {

// Puts together named SQL texts from shared pieces and the three literals of a period. Each
// statement is a select head, a body of tables and conditions, the period filters, and a group and
// order ending that fit the head. The literals are pasted in as they are, so they must bring their
// own quotes, and nothing is escaped. What remains to be bound is :pData in the first two
// statements, and the two parameters of the separate minimum-wage lookup.
struct PeriodLiterals {
  std::string initial;     // date literal of the initial date, e.g. '2025-01-01'
  std::string finalDate;   // date literal of the final date, e.g. '2025-12-31'
  std::string finalPlain;  // plain literal of the final moment, e.g. '2025-12-31 23:59:59.999'
};

// The name only labels the statement for its user; sql is the whole text, with no part left to
// append.
struct ReportStatement {
  std::string name;
  std::string sql;
};

// Spacing and letter case differ from piece to piece and are part of the result, so tidying them
// changes the texts even where the database would see no difference. The pieces carry their own
// leading or trailing spaces, and joining them without these would run words together.
inline std::vector<ReportStatement> ReportStatements(const PeriodLiterals& p) {
  // Ends in a comma, so a statement has to add at least one column of its own. The alias fl must
  // therefore exist in each body.
  const std::string head = " select fl.CodigoEmpresa, ";
  // Also ends in a comma: what follows repeats the statement's plain columns, those outside count
  // and sum, so that each combination gives one row.
  const std::string group = " group by fl.CodigoEmpresa, ";
  // Sorts by the first column, the company, and leaves the order of rows within a company open.
  // The last statement has its own ending, which sorts by the second column too.
  const std::string order = " order by 1 ";
  // Ties a calculation to the FuncLocal row whose DataTransf equals its DataLocal, so amounts fall
  // under the place recorded with the calculation, not the latest one. It ends inside the last
  // join condition without a where: a user adds "where ...", or "and ..." to extend that
  // condition, which for an inner join selects the same rows.
  const std::string calculationJoin =
      "from FuncPerCalculo fpc join FuncLocal fl on fpc.CodigoEmpresa = fl.CodigoEmpresa "
      "and fpc.CodigoFuncContr = fl.CodigoFuncContr and fpc.DataLocal = fl.DataTransf "
      "join CalculoEvento ce on fpc.CodigoEmpresa = ce.CodigoEmpresa "
      "and fpc.CodigoPerCalculo = ce.CodigoPerCalculo and fpc.CodigoFuncContr = ce.CodigoFuncContr "
      "join Evento e on ce.CodigoEvento = e.CodigoEvento "
      "join PeriodoCalculo pc on fpc.CodigoEmpresa = pc.CodigoEmpresa "
      "and fpc.CodigoPerCalculo = pc.CodigoPerCalculo ";
  // Starts with "and", so a where or join condition must come before it. Between includes both
  // ends, and the final moment keeps values with a time on the last day: as text, '2025-12-31
  // 10:00:00' is above '2025-12-31' but below '2025-12-31 23:59:59.999'.
  const std::string competence = " and pc.Compet between " + p.initial + " and " + p.finalPlain;
  // Here the FuncLocal row must match the calculation's DataLocal and also be the employee's
  // latest before the final date. With rows of 2024-01-01 and 2025-06-10 and a final date of
  // 2025-12-31, only calculations recorded at 2025-06-10 count. The comparison is strict, so a
  // transfer on the final date itself is not considered. The text ends in a condition, ready for
  // further "and" parts.
  const std::string periodHeadcount =
      "from Funcionario f, Funclocal fl, FuncPerCalculo fpc, PeriodoCalculo pc "
      "where fl.CodigoEmpresa = f.CodigoEmpresa and fl.CodigoFuncContr = f.CodigoFuncContr "
      "and fl.CodigoEmpresa = fpc.CodigoEmpresa and fl.CodigoFuncContr = fpc.CodigoFuncContr "
      "and fl.DataTransf = fpc.DataLocal and fpc.CodigoEmpresa = pc.CodigoEmpresa "
      "and fpc.CodigoPerCalculo = pc.CodigoPerCalculo "
      "and fl.DataTransf = (select MAX(FuncLocal.DataTransf) from FuncLocal "
      "where FuncLocal.CodigoEmpresa = f.CodigoEmpresa "
      "and FuncLocal.CodigoFuncContr = f.CodigoFuncContr and FuncLocal.DataTransf < " +
      p.finalDate + ")";
  // Begins with its own columns, to follow the head directly, and leaves the day open as :pData,
  // which a single binding by name fills in both places. Someone whose DataDem is that very day
  // still counts, as does one with none. The limit on the admission date is added by each user.
  const std::string dayHeadcount =
      " f.DataAdm, Count(*) Valor from Funcionario f, FuncLocal fl, TipoContrato tp "
      "where fl.CodigoEmpresa = f.CodigoEmpresa and fl.CodigoFuncContr = f.CodigoFuncContr "
      "and fl.DataTransf = (select MAX(FuncLocal.DataTransf) from FuncLocal "
      "where FuncLocal.CodigoEmpresa = f.CodigoEmpresa "
      "and FuncLocal.CodigoFuncContr = f.CodigoFuncContr and FuncLocal.TipoTransf = 1 "
      "and FuncLocal.DataTransf > :pData) and (f.DataDem >= :pData or f.DataDem is null) "
      "and f.CodigoTipoContr = tp.CodigoTipoContr and tp.ConstaCaged = 1 ";
  // Builds a where clause that accepts any of the codes. The parentheses matter: "and" binds
  // tighter than "or", so without them the period filter added later would limit only the last
  // code. The list must not be empty, since front() needs an element.
  auto hourCodes = [](const std::vector<std::string>& codes, const std::string& close) {
    std::string chain = "where (e.CodigoEstrut = '" + codes.front() + "'";
    // Starts at 1 because the first code is already in the text; a single code gives a pair of
    // parentheses with one comparison.
    for (size_t i = 1; i < codes.size(); ++i)
      chain += " or e.CodigoEstrut = '" + codes[i] + "'";
    // The caller's ending must close the parenthesis opened above. The two users differ only in a
    // space before it.
    return chain + close;
  };
  // Compared for equality, not as prefixes: '02.07.01' would not stand for the six codes below it,
  // so each one is listed.
  const std::vector<std::string> absences = {
      "02.05.01.01", "02.05.02.01", "02.07.01.01", "02.07.01.02", "02.07.01.03",
      "02.07.01.04", "02.07.01.05", "02.07.01.06", "02.07.02.01", "02.07.02.02",
      "02.07.02.03", "02.07.02.04", "02.07.02.05", "02.07.02.06"};
  const std::vector<std::string> overtime = {"01.01.08.01", "01.01.08.02", "01.01.09.01",
                                             "01.01.09.02"};
  // The first two statements differ in meaning only in their admission limit, the initial or the
  // final date. FSQLDEM wants both the admission and the DataDem within the period. FSQLSalarios
  // sums event 5002 per month, while FSQLFaixaSalarial keeps a row for each employee as well. In
  // FSQLEventoCustos, "where 0 = 0" filters nothing and only gives the following "and" a clause to
  // continue. FSQLFerias compares with the final moment, so its "latest before" test also takes in
  // transfers dated on the last day.
  return {
      {"FSQLFUNCPRIM", head + dayHeadcount + " and f.dataadm <= " + p.initial + " " + group +
                           " f.DataAdm " + order},
      {"FSQLFUNULT",
       head + dayHeadcount + " and f.dataadm <= " + p.finalDate + group + " f.DataAdm " + order},
      {"FSQLADM",
       head +
           " f.DataAdm, Count(fl.CodigoFuncContr) Valor from Funcionario f, FuncLocal fl "
           "where F.CodigoEmpresa = FL.CodigoEmpresa "
           "and F.CodigoFuncContr = FL.CodigoFuncContr and F.DataAdm = fl.DataTransf " +
           " and f.dataadm between " + p.initial + " and " + p.finalDate + " " + group +
           " f.DataAdm " + order},
      {"FSQLDEM",
       head +
           " f.DataDem, count(FL.CodigoFuncContr) Valor from Funcionario F, FuncLocal FL "
           "where F.CodigoEmpresa = FL.CodigoEmpresa "
           "and F.CodigoFuncContr = FL.CodigoFuncContr "
           "and FL.DataTransf = (select max(B.DataTransf) from FuncLocal B "
           "where B.CodigoEmpresa = FL.CodigoEmpresa "
           "and B.CodigoFuncContr = FL.CodigoFuncContr and B.DataTransf < " +
           p.finalDate + ")" + " and f.DataDem between " + p.initial + " and " + p.finalDate + " " +
           " and f.dataadm between " + p.initial + " and " + p.finalDate + " " + group +
           " f.DataDem " + order},
      {"FSQLSEXO", head + " f.Sexo, pc.Compet, count(f.CodigoFuncContr) Valor " + periodHeadcount +
                       " and (f.DataDem >=" + p.initial + " or f.DataDem is null) " + competence +
                       group + " f.sexo, pc.Compet " + order},
      {"FSQLIdade", head + " f.DataAdm, f.DataNasc, pc.Compet, count(f.CodigoFuncContr) Valor " +
                        periodHeadcount + " and (f.DataDem >=" + p.finalDate +
                        " or f.DataDem is null) " + competence + group +
                        " f.DataAdm, f.DataNasc, pc.Compet " + order},
      {"FSQLSalarios",
       head + " pc.Compet, count(ce.CodigoFuncContr) Funcs, sum(ce.ValorEvento) Valor " +
           calculationJoin + "where ce.CodigoEvento = 5002 " + competence + group + " pc.Compet " +
           order},
      {"FSQLFaixaSalarial", head + " pc.Compet, ce.CodigoFuncContr, sum(ce.ValorEvento) Valor " +
                                calculationJoin + "and ce.CodigoEvento = 5002 " + competence +
                                group + " pc.Compet, ce.CodigoFuncContr " + order},
      {"FSQLHoraFaltas",
       head + " pc.Compet, sum(ce.ReferEvento) Horas, sum(ce.ValorEvento) Valor " +
           calculationJoin + hourCodes(absences, ")") + competence + group + " pc.Compet " + order},
      {"FSQLHoraExtras", head +
                             " pc.Compet, sum(ce.ReferEvento) Horas, sum(ce.ValorEvento) Valor " +
                             calculationJoin + hourCodes(overtime, " )") + competence + group +
                             " pc.Compet " + order},
      {"FSQLSocios", head +
                         " pc.Compet, count(ce.CodigoFuncContr) Funcs, sum(ce.ValorEvento) Valor " +
                         calculationJoin + "where e.CodigoProced = 4 " + competence + group +
                         " pc.Compet " + order},
      {"FSQLEventoCustos", head +
                               " pc.Compet, ce.CodigoEvento, e.Codigoestrut, e.CodigoProced, "
                               "sum(ce.ValorEvento) Valor " +
                               calculationJoin + "where 0 = 0 " + competence + group +
                               " pc.Compet, ce.CodigoEvento, e.CodigoEstrut, e.CodigoProced " +
                               order},
      {"FSQLFerias",
       head +
           " FE.DataInicialFerias, count(RF.CodigoFuncContr) CountFunc, sum(FE.ValorEvento) Valor "
           "from FeriasEvento FE, ReciboFerias RF, FuncLocal FL, Evento E "
           "where FE.CodigoEvento = E.CodigoEvento and FE.CodigoEmpresa = RF.CodigoEmpresa "
           "and FE.CodigoFuncContr = RF.CodigoFuncContr and FE.DataInicial = RF.DataInicial "
           "and FE.DataInicialFerias = RF.DataInicialFerias "
           "and RF.CodigoEmpresa = FL.CodigoEmpresa and RF.CodigoFuncContr = FL.CodigoFuncContr "
           "and RF.TipoRecibo <> 3 and E.CodigoEstrut <> '97.07.01'and E.CodigoEstrut <> "
           "'97.07.02' and FL.DataTransf = (select max(FL2.DataTransf) from FuncLocal FL2 "
           "where FL2.CodigoEmpresa = RF.CodigoEmpresa "
           "and FL2.CodigoFuncContr = RF.CodigoFuncContr and FL2.Datatransf < " +
           p.finalPlain + ")" + " and FE.DataInicialFerias between " + p.initial + " and " +
           p.finalPlain + group + " FE.DataInicialFerias " + order},
      {"FSQLAfastamento",
       head +
           " a.DataAfast, count(f.CodigoFuncContr) CountFunc "
           "from Afastamento a, Funcionario f, FuncLocal fl, Situacao s "
           "where a.CodigoSit = s.CodigoSit and a.CodigoEmpresa = f.CodigoEmpresa "
           "and a.CodigoFuncContr = f.CodigoFuncContr and f.CodigoEmpresa = fl.codigoEmpresa "
           "and f.CodigoFuncContr = fl.CodigoFuncContr "
           "and fl.DataTransf = (select max(fl2.DataTransf) from FuncLocal fl2 "
           "where fl2.CodigoEmpresa = f.CodigoEmpresa "
           "and fl2.CodigoFuncContr = f.CodigoFuncContr and fl2.DataTransf < " +
           p.finalDate + ")" + "and a.DataAfast <= " + p.finalDate + " " + "and (a.DataTermino > " +
           p.finalDate + " " + "or a.DataTermino is null) and s.TipoSit <> '99'" +
           " and fl.DataTransf between " + p.initial + " and " + p.finalDate + " " + group +
           " a.DataAfast " + "order by 1,2 "},
  };
}

// The minimum-wage lookup behind the salary bands.
inline const char* kMinimumWageLookup =
    " select ce.CodigoEmpresa, ce.ValorEvento from CalculoEvento ce join PeriodoCalculo p on "
    "(p.CodigoEmpresa = ce.CodigoEmpresa and p.CodigoPerCalculo = ce.CodigoPerCalculo) where "
    "p.Compet = :pCompet and ce.CodigoEvento = 5015 and ce.CodigoEmpresa = :pCodigoEmpresa ";

}  // namespace nrwtest
