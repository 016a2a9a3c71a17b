// The data helpers the host lends the plug-in: running statements, releasing results,
// searching the grouping list, SQL literals and the unit filters.
#pragma once

#include <string>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/Exception.h"
#include "nrw/Variant.h"

namespace nrw {

// Statement form. The flags, the row limit (-1: none), the name and the connection
// (nullptr: the default connection) are the host's; results always stream.
TnQueryPtr ExecutarSQL(const std::string& sql, bool flag1, bool flag2, int maxRows = -1,
                       const std::string& name = "", Connection* connection = nullptr,
                       bool flag3 = true);
// Value form: one value per named parameter, in order of first appearance in the text;
// one value serves every occurrence of its name.
TnQueryPtr ExecutarSQL(const std::string& sql, const std::vector<Variant>& values, bool flag1,
                       bool flag2, int maxRows = -1, const std::string& name = "",
                       Connection* connection = nullptr, bool flag3 = true);

// A statement the plug-in is about to execute: its text and, for the value form, its values;
// `peso`, how long it is expected to take beside the others announced with it (the heavier
// starts first where no earlier run's times tell; see Connection::Announce).
struct SQLAnunciado {
  std::string sql;
  std::vector<Variant> valores;
  int peso = 0;
};

// Tells the connection (nullptr: the default connection) which statements the caller will
// execute next, in order, so that it can start them ahead, side by side; each is still
// executed, and traced, by ExecutarSQL when the caller asks for it. Raises Exception, as
// ExecutarSQL would, when a statement's values do not match its named parameters.
void AnunciarSQLs(const std::vector<SQLAnunciado>& statements, Connection* connection = nullptr);

// Names of the named parameters of a statement in order of first appearance, each once;
// names inside quoted text or comments are left alone.
std::vector<std::string> ParameterNames(const std::string& sql);

// Releases the result and empties the variable; an empty variable is accepted.
void DestruirSQL(TnQueryPtr& query);

// Reads the rest of `query` into memory and returns it, now searchable with Locate by its
// leading columns. `query` keeps owning the result.
TnQuery& CDS(TnQueryPtr& query);

enum class TnSqlFieldType { Unknown, Date };

// A complete SQL literal of the default connection's database: whole numbers as numbers,
// texts quoted; a date-time with no field type as the plain literal (time of day kept),
// with TnSqlFieldType::Date as the date literal.
std::string ValorParaSQL(const Variant& value);
std::string ValorParaSQL(const Variant& value, TnSqlFieldType type);

enum class TnpqTypeInclusionEx {
  None = 0,
  Codigo = 1,         // whole-number codes
  Classificacao = 2,  // unit classifications such as 01.02.003
};

// A filter text that does not follow the syntax: the user's input is wrong, not the run.
class EInvalidFilter : public Exception {
 public:
  using Exception::Exception;
};

// Condition restricting `columns[0]` to the values, lists, ranges and subtrees of `text`
// (syntax in docs/filters.md): empty text, or " and (...)". Values are written as literals of their
// kind, so the text can select rows but never change the statement. Raises EInvalidFilter
// naming the column and the offending item for malformed text.
std::string FilterInterval(const std::vector<std::string>& columns, const std::string& text,
                           const std::vector<TnpqTypeInclusionEx>& kinds, bool flag, int number);

}  // namespace nrw
