// Blocks of SQL that several indicator statements share, written once: the calculation join,
// the period and day headcount bodies and the competence restriction. The two bodies the
// statements place with {Name} (JuncaoCalculo, CorpoEfetivoPeriodo) have no blank at either
// end; the others carry the blanks they have where the skeleton puts them.
#pragma once

#include <string>
#include <string_view>

#include "statements/PartesSQL.h"

namespace kvrSQL {

// Every calculated event of an employee in a calculation period, with the location row in
// force for that calculation, the event's definition and the period's competence.
std::string JuncaoCalculo();

// Each employee with the latest location row dated before the final date, joined to every
// calculation period that used that location row.
std::string CorpoEfetivoPeriodo(const TPartesSQL& APartes);

// The original figures' headcount on one day, the parameter pData, of the contract types
// that enter the CAGED counts, not dismissed before pData, each by its latest location row
// of transfer kind 1 dated after pData. pData occurs several times; one bound value serves
// all.
std::string ColunasECorpoEfetivoDia();

// The corrected figures' location of a contract on a day: the condition that makes `fl` its
// latest location row dated on or before `ADia` (a column or a parameter), or, for a contract
// whose first row comes later, that first row. `AContrato` is the alias of a table holding
// CodigoEmpresa and CodigoFuncContr of the contract.
std::string LocalNoDia(std::string_view AContrato, std::string_view ADia);

// The corrected figures' contracts that the headcounts count: Funcionario f of a contract
// type TipoContrato tp with ConstaCaged = 1. Begins with "and".
std::string ContratoContado();

// The corrected figures' headcount at the moment pData, a month's close: the counted
// contracts admitted on or before it and not dismissed by then, by their location then, sex
// and birth date, so that one execution gives the headcount and its breakdowns by sex and
// by age.
std::string ColunasECorpoQuadro();

// Restriction of the calculation join to the competences of the period.
std::string RestricaoCompetencia(const TPartesSQL& APartes);

}  // namespace kvrSQL
