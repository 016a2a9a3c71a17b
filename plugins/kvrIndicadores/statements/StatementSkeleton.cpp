// The skeleton every indicator statement follows, the layout rule of the statements' own
// texts, and the two literals of a date-time.
#include <string>

#include "nrw/Exception.h"
#include "nrw/Variant.h"
#include "statements/PartesSQL.h"

namespace kvrSQL {

// Turns templates into statement text and puts the pieces of a statement in order. Sql makes one
// pass over the template and copies inserted values as they are, so braces inside a value are not
// expanded. Texto supplies it with the three dates of the run, and Montar joins header, body,
// filters, period, grouping and order without adding blanks, so each piece must bring its own.
std::string Sql(std::string_view AModelo, TValoresSQL AValores) {
  std::string texto;
  texto.reserve(AModelo.size());
  for (std::size_t i = 0; i < AModelo.size();) {
    const char c = AModelo[i];
    if (c == '\n') {
      texto += ' ';
      for (++i; i < AModelo.size() && AModelo[i] == ' '; ++i) {
      }
      continue;
    }
    if (c == '{') {
      const std::size_t fim = AModelo.find('}', i);
      // Without a closing brace the name runs to the end of the template, and the exception below
      // shows that remainder.
      const std::string_view nome =
          AModelo.substr(i + 1, fim == std::string_view::npos ? fim : fim - i - 1);
      bool achou = false;
      for (const auto& [chave, valor] : AValores) {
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

std::string LiteralData(nrw::TDateTime AData) {
  return nrw::ValorParaSQL(nrw::Variant::FromDateTime(AData), nrw::TnSqlFieldType::Date);
}

std::string LiteralDataHora(nrw::TDateTime AData) {
  return nrw::ValorParaSQL(nrw::Variant::FromDateTime(AData));
}

std::string TPartesSQL::Texto(std::string_view AModelo) const {
  return Sql(
      AModelo,
      {{"DataInicial", DataInicial}, {"DataFinal", DataFinal}, {"DataHoraFinal", DataHoraFinal}});
}

std::string TPartesSQL::Montar(const TTextoIndicador& ATexto) const {
  std::string sql = Cabecalhos.Select;
  sql += ATexto.ColunasECorpo;
  sql += Filtros;
  // Either flag is enough to add the restriction.
  if (ComPeriodo || ATexto.PeriodoSempre)
    sql += ATexto.RestricaoPeriodo;
  sql += Cabecalhos.Group;
  sql += ATexto.Agrupamento;
  // A text without an order of its own takes the common one.
  sql += ATexto.Ordem.empty() ? Cabecalhos.Order : ATexto.Ordem;
  return sql;
}

}  // namespace kvrSQL
