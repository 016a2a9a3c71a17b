// Blocks of SQL that several indicator statements share, written once: the calculation join,
// the period and day headcount bodies and the competence restriction. The two bodies the
// statements place with {Name} (JuncaoCalculo, CorpoEfetivoPeriodo) have no blank at either
// end; the others carry the blanks they have where the skeleton puts them.
#pragma once

#include <string>

#include "statements/PartesSQL.h"

namespace kvrSQL {

// Every calculated event of an employee in a calculation period, with the location row in
// force for that calculation, the event's definition and the period's competence.
std::string JuncaoCalculo();

// Each employee with the latest location row dated before the final date, joined to every
// calculation period that used that location row.
std::string CorpoEfetivoPeriodo(const TPartesSQL& APartes);

// Headcount on one day, the parameter pData, of the contract types that enter the CAGED
// counts, not dismissed before pData. The location row: with the original figures the latest
// one of transfer kind 1 dated after pData; otherwise the one in force at pData (the latest
// of any kind dated on or before it). pData occurs several times; one bound value serves all.
std::string ColunasECorpoEfetivoDia(const TPartesSQL& APartes);

// Restriction of the calculation join to the competences of the period.
std::string RestricaoCompetencia(const TPartesSQL& APartes);

}  // namespace kvrSQL
