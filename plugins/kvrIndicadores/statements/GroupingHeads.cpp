// The grouping heads of each level and the check that refuses any other level before a
// statement is built: a level without heads would leave statements that still run but group
// by nothing.
#include <string>

#include "nrw/Exception.h"
#include "statements/PartesSQL.h"

namespace kvrSQL {

void ValidarNivelQuebra(int ANivel) {
  if (ANivel < 1 || ANivel > 3) {
    throw nrw::Exception("Nível de quebra inválido: " + std::to_string(ANivel) +
                         ". Use 1 (Empresa), 2 (Filial) ou 3 (Organograma).");
  }
}

TCabecalhosQuebra CabecalhosQuebra(int ANivel) {
  ValidarNivelQuebra(ANivel);
  switch (ANivel) {
    case 1:
      return {" select fl.CodigoEmpresa, ", " group by fl.CodigoEmpresa, ", " order by 1 "};
    case 2:
      return {" select fl.CodigoEmpresa, fl.CodigoEstab, ",
              " group by fl.CodigoEmpresa, fl.CodigoEstab, ", " order by 1,2 "};
    default:
      return {" select fl.CodigoEmpresa, fl.CodigoEstab, fl.ClassifOrgan, ",
              " group by fl.CodigoEmpresa, fl.CodigoEstab, fl.ClassifOrgan, ", " order by 1,2,3 "};
  }
}

}  // namespace kvrSQL
