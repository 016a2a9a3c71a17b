// The minimum wages of the corrected figures' salary bands: the value of event 5015 of each
// company in each competence, read once from the rows of FSQLSalarioMinimo (CodigoEmpresa,
// Compet, ValorEvento). A competence without one takes the company's latest earlier one.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "nrw/Connection.h"
#include "nrw/DateTime.h"

namespace agregacao {

class SalariosMinimos {
 public:
  // Reads every row of `resultado`.
  explicit SalariosMinimos(nrw::TnQuery& resultado);

  // The minimum wage of `empresa` in the competence (calendar month) of `compet`: the one of
  // that competence, else the latest earlier one; 0 when the company has none up to then.
  double Vigente(int empresa, nrw::TDateTime compet) const;

 private:
  // By company: (year * 12 + month of the competence, value), in competence order.
  std::map<int, std::vector<std::pair<int, double>>> porEmpresa_;
};

}  // namespace agregacao
