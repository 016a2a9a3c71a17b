// The skeleton every indicator statement follows, and the two literals of a date-time.
#include "nrw/Variant.h"
#include "statements/PartesSQL.h"

namespace kvrSQL {

std::string Juntar(TPecas _APecas) {
  std::string texto;
  for (std::string_view peca : _APecas)
    texto += peca;
  return texto;
}

std::string LiteralData(nrw::TDateTime _AData) {
  return nrw::ValorParaSQL(nrw::Variant::FromDateTime(_AData), nrw::TnSqlFieldType::Date);
}

std::string LiteralDataHora(nrw::TDateTime _AData) {
  return nrw::ValorParaSQL(nrw::Variant::FromDateTime(_AData));
}

std::string TPartesSQL::Montar(TPecas _AColunasECorpo, TPecas _ARestricaoPeriodo,
                               TPecas _AAgrupamento) const {
  return MontarComOrdem(_AColunasECorpo, _ARestricaoPeriodo, _AAgrupamento, Cabecalhos.Order);
}

std::string TPartesSQL::MontarComOrdem(TPecas _AColunasECorpo, TPecas _ARestricaoPeriodo,
                                       TPecas _AAgrupamento, std::string_view _AOrdem) const {
  std::string sql = Cabecalhos.Select;
  sql += Juntar(_AColunasECorpo);
  sql += Filtros;
  if (ComPeriodo)
    sql += Juntar(_ARestricaoPeriodo);
  sql += Cabecalhos.Group;
  sql += Juntar(_AAgrupamento);
  sql += _AOrdem;
  return sql;
}

}  // namespace kvrSQL
