// The skeleton every indicator statement follows, the layout rule of the statements' own
// texts, and the two literals of a date-time.
#include <string>

#include "nrw/Exception.h"
#include "nrw/Variant.h"
#include "statements/PartesSQL.h"

namespace kvrSQL {

std::string Sql(std::string_view _AModelo, TValoresSQL _AValores) {
  std::string texto;
  texto.reserve(_AModelo.size());
  for (std::size_t i = 0; i < _AModelo.size();) {
    const char c = _AModelo[i];
    if (c == '\n') {
      texto += ' ';
      for (++i; i < _AModelo.size() && _AModelo[i] == ' '; ++i) {
      }
      continue;
    }
    if (c == '{') {
      const std::size_t fim = _AModelo.find('}', i);
      const std::string_view nome =
          _AModelo.substr(i + 1, fim == std::string_view::npos ? fim : fim - i - 1);
      bool achou = false;
      for (const auto& [chave, valor] : _AValores) {
        if (chave == nome) {
          texto += valor;
          achou = true;
          break;
        }
      }
      if (!achou || fim == std::string_view::npos)
        throw nrw::Exception("Texto de consulta sem valor para {" + std::string(nome) + "}.");
      i = fim + 1;
      continue;
    }
    texto += c;
    ++i;
  }
  return texto;
}

std::string LiteralData(nrw::TDateTime _AData) {
  return nrw::ValorParaSQL(nrw::Variant::FromDateTime(_AData), nrw::TnSqlFieldType::Date);
}

std::string LiteralDataHora(nrw::TDateTime _AData) {
  return nrw::ValorParaSQL(nrw::Variant::FromDateTime(_AData));
}

std::string TPartesSQL::Texto(std::string_view _AModelo) const {
  return Sql(
      _AModelo,
      {{"DataInicial", DataInicial}, {"DataFinal", DataFinal}, {"DataHoraFinal", DataHoraFinal}});
}

std::string TPartesSQL::Montar(const TTextoIndicador& _ATexto) const {
  std::string sql = Cabecalhos.Select;
  sql += _ATexto.ColunasECorpo;
  sql += Filtros;
  if (ComPeriodo || _ATexto.PeriodoSempre)
    sql += _ATexto.RestricaoPeriodo;
  sql += Cabecalhos.Group;
  sql += _ATexto.Agrupamento;
  sql += _ATexto.Ordem.empty() ? Cabecalhos.Order : _ATexto.Ordem;
  return sql;
}

}  // namespace kvrSQL
