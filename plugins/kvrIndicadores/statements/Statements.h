// Builders of the statement texts of a run: the indicator statements, each from the pieces
// `p` of the run, and the grouping list. A statement that the run does not execute (a
// corrected figures' own one with the original figures, the transfers at level 1) is empty.
#pragma once

#include <string>

#include "statements/PartesSQL.h"

namespace kvrSQL {

std::string SQLFUNCPRIM(const TPartesSQL& p);
std::string SQLFUNULT(const TPartesSQL& p);
std::string SQLADM(const TPartesSQL& p);
std::string SQLDEM(const TPartesSQL& p);
std::string SQLTransfRecebidas(const TPartesSQL& p);
std::string SQLTransfCedidas(const TPartesSQL& p);
std::string SQLSEXO(const TPartesSQL& p);
std::string SQLIdade(const TPartesSQL& p);
std::string SQLSalarios(const TPartesSQL& p);
std::string SQLFaixaSalarial(const TPartesSQL& p);
std::string SQLHoraFaltas(const TPartesSQL& p);
std::string SQLHoraExtras(const TPartesSQL& p);
std::string SQLSocios(const TPartesSQL& p);
std::string SQLEventoCustos(const TPartesSQL& p);
std::string SQLFerias(const TPartesSQL& p);
std::string SQLAfastamento(const TPartesSQL& p);

std::string SQLSalarioMinimo(const TPartesSQL& p);
std::string SQLMesesComFolha(const TPartesSQL& p);

// The minimum wage of a company in a competence, the parameters :pCompet and
// :pCodigoEmpresa: the value of event 5015. It has no order: when several calculation
// periods of the competence carry it, the row the database returns first counts.
std::string SQLValorEvento();

// The grouping list of a level accepted by ValidarNivelQuebra. The filters are the grouping
// filters that apply (empty when their text is empty); those finer than the level are not
// used.
std::string SQLQuebra(int ANivel, const std::string& AFiltroEmpresa,
                      const std::string& AFiltroEstab, const std::string& AFiltroOrgan);

}  // namespace kvrSQL
