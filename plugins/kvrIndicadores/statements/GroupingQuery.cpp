// The grouping list: one row per company, establishment or unit that passes the filters of
// its level, with codes and names, whether or not any indicator has data for it.
#include "statements/Statements.h"

namespace kvrSQL {

std::string SQLQuebra(int _ANivel, const std::string& _AFiltroEmpresa,
                      const std::string& _AFiltroEstab, const std::string& _AFiltroOrgan) {
  switch (_ANivel) {
    case 1:
      return Juntar({
          "select Emp.CodigoEmpresa ,Emp.NomeEmpresa "
          "from Empresa Emp "
          "where 0 = 0 ",
          _AFiltroEmpresa,
          " order by 1",
      });
    case 2:
      return Juntar({
          "select Emp.CodigoEmpresa ,E.CodigoEstab ,Emp.NomeEmpresa ,E.NomeEstab "
          "from Empresa Emp ,ESTAB E "
          "where Emp.CodigoEmpresa = E.CodigoEmpresa ",
          _AFiltroEmpresa,
          _AFiltroEstab,
          " order by 1,2 ",
      });
    default:
      return Juntar({
          "select Emp.CodigoEmpresa ,E.CodigoEstab ,O.ClassifOrgan "
          ",Emp.NomeEmpresa ,E.NomeEstab ,O.DescrOrgan "
          "from Empresa Emp ,ESTAB E ,Organograma o "
          "where Emp.CodigoEmpresa = E.CodigoEmpresa "
          "and E.CodigoEmpresa = O.CodigoEmpresa "
          "and E.CodigoEstab = O.CodigoEstab ",
          _AFiltroEmpresa,
          _AFiltroEstab,
          _AFiltroOrgan,
          " order by 1,2,3 ",
      });
  }
}

}  // namespace kvrSQL
