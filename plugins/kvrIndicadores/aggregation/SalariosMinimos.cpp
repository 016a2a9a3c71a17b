// The minimum wages by company and competence, and the one in force in a competence.
#include "aggregation/SalariosMinimos.h"

#include <algorithm>

namespace agregacao {
namespace {

int Competencia(nrw::TDateTime data) {
  const nrw::DateParts partes = nrw::DecodeDateTime(data);
  return partes.year * 12 + partes.month;
}

}  // namespace

SalariosMinimos::SalariosMinimos(nrw::TnQuery& resultado) {
  if (resultado.Eof())
    return;
  const int ixEmpresa = resultado.FieldIndex("CodigoEmpresa");
  const int ixCompet = resultado.FieldIndex("Compet");
  const int ixValor = resultado.FieldIndex("ValorEvento");
  for (; !resultado.Eof(); resultado.Next()) {
    porEmpresa_[static_cast<int>(resultado.AsInteger(ixEmpresa))].emplace_back(
        Competencia(resultado.AsDateTime(ixCompet)), resultado.AsFloat(ixValor));
  }
  for (auto& [empresa, valores] : porEmpresa_)
    std::stable_sort(valores.begin(), valores.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

double SalariosMinimos::Vigente(int empresa, nrw::TDateTime compet) const {
  const auto valores = porEmpresa_.find(empresa);
  if (valores == porEmpresa_.end())
    return 0;
  const int competencia = Competencia(compet);
  // The first one after the competence; the one before it is in force.
  const auto depois =
      std::upper_bound(valores->second.begin(), valores->second.end(), competencia,
                       [](int c, const std::pair<int, double>& valor) { return c < valor.first; });
  return depois == valores->second.begin() ? 0 : std::prev(depois)->second;
}

}  // namespace agregacao
