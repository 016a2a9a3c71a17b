// The grouping list: one row per company, establishment or unit that passes the filters of
// its level, with codes and names, whether or not any indicator has data for it.
#include "statements/Statements.h"

namespace kvrSQL {

std::string SQLQuebra(int ANivel, const std::string& AFiltroEmpresa,
                      const std::string& AFiltroEstab, const std::string& AFiltroOrgan) {
  const TValoresSQL filtros = {{"FiltroEmpresa", AFiltroEmpresa},
                               {"FiltroEstab", AFiltroEstab},
                               {"FiltroOrgan", AFiltroOrgan}};
  switch (ANivel) {
    case 1:
      return Sql(R"(select Emp.CodigoEmpresa ,Emp.NomeEmpresa
          from Empresa Emp
          where 0 = 0 {FiltroEmpresa} order by 1)",
                 filtros);
    case 2:
      return Sql(R"(select Emp.CodigoEmpresa ,E.CodigoEstab ,Emp.NomeEmpresa ,E.NomeEstab
          from Empresa Emp ,ESTAB E
          where Emp.CodigoEmpresa = E.CodigoEmpresa {FiltroEmpresa}{FiltroEstab} order by 1,2 )",
                 filtros);
    default:
      return Sql(R"(select Emp.CodigoEmpresa ,E.CodigoEstab ,O.ClassifOrgan
            ,Emp.NomeEmpresa ,E.NomeEstab ,O.DescrOrgan
          from Empresa Emp ,ESTAB E ,Organograma o
          where Emp.CodigoEmpresa = E.CodigoEmpresa
            and E.CodigoEmpresa = O.CodigoEmpresa
            and E.CodigoEstab = O.CodigoEstab {FiltroEmpresa}{FiltroEstab}{FiltroOrgan} order by 1,2,3 )",
                 filtros);
  }
}

}  // namespace kvrSQL
