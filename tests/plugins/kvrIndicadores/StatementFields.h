// The fifteen statement texts that MontarSQLs writes, by field name, and a call of
// MontarSQLs at a given grouping level, for the tests of the query builder.
#pragma once

#include <array>
#include <string>

#include "nrw/DateTime.h"
#include "plugins/kvrIndicadores/TestPeer.h"

namespace nrwtest {

struct StatementField {
  const char* name;
  std::string& (*field)(TkvrIndicadores&);
};

// The grouping list first, then the indicator statements in declaration order.
inline const std::array<StatementField, 15> kStatementFields{{
    {"FSQLQuebra", &TkvrIndicadoresTestPeer::FSQLQuebra},
    {"FSQLADM", &TkvrIndicadoresTestPeer::FSQLADM},
    {"FSQLDEM", &TkvrIndicadoresTestPeer::FSQLDEM},
    {"FSQLFUNCPRIM", &TkvrIndicadoresTestPeer::FSQLFUNCPRIM},
    {"FSQLFUNULT", &TkvrIndicadoresTestPeer::FSQLFUNULT},
    {"FSQLSEXO", &TkvrIndicadoresTestPeer::FSQLSEXO},
    {"FSQLIdade", &TkvrIndicadoresTestPeer::FSQLIdade},
    {"FSQLSalarios", &TkvrIndicadoresTestPeer::FSQLSalarios},
    {"FSQLFerias", &TkvrIndicadoresTestPeer::FSQLFerias},
    {"FSQLAfastamento", &TkvrIndicadoresTestPeer::FSQLAfastamento},
    {"FSQLFaixaSalarial", &TkvrIndicadoresTestPeer::FSQLFaixaSalarial},
    {"FSQLHoraFaltas", &TkvrIndicadoresTestPeer::FSQLHoraFaltas},
    {"FSQLHoraExtras", &TkvrIndicadoresTestPeer::FSQLHoraExtras},
    {"FSQLEventoCustos", &TkvrIndicadoresTestPeer::FSQLEventoCustos},
    {"FSQLSocios", &TkvrIndicadoresTestPeer::FSQLSocios},
}};

// The statements only the corrected figures have (empty with the original ones; the
// transfers also at level 1).
inline const std::array<StatementField, 4> kStatementFieldsCorrigido{{
    {"FSQLTransfRecebidas", &TkvrIndicadoresTestPeer::FSQLTransfRecebidas},
    {"FSQLTransfCedidas", &TkvrIndicadoresTestPeer::FSQLTransfCedidas},
    {"FSQLSalarioMinimo", &TkvrIndicadoresTestPeer::FSQLSalarioMinimo},
    {"FSQLMesesComFolha", &TkvrIndicadoresTestPeer::FSQLMesesComFolha},
}};

struct QueryInputs {
  int level = 1;
  std::string empresa, estab, organ;
  nrw::TDateTime dataInicial = 0, dataFinal = 0;
  int criterio = kCriterioOriginal;
};

inline void BuildStatements(TkvrIndicadores& report, const QueryInputs& in) {
  TkvrIndicadoresTestPeer::FQuebra(report) = in.level;
  TkvrIndicadoresTestPeer::FCriterio(report) = in.criterio;
  report.MontarSQLs(in.empresa, in.estab, in.organ, in.dataInicial, in.dataFinal);
}

// The period used by most cases: 2025-01-01 to the last moment of December 2025, as the
// driver passes it.
inline nrw::TDateTime PeriodStart() {
  return nrw::EncodeDate(2025, 1, 1);
}
inline nrw::TDateTime PeriodEnd() {
  return nrw::EndOfTheMonth(nrw::EncodeDate(2025, 12, 1));
}

}  // namespace nrwtest
