// Layout of the band items on the parameter form: each age and salary band becomes one row
// reading "De <lower> à <upper>", the first row of each kind carrying its title.
#include <string>

#include "frame/kvrIndicadores.h"

void TkvrIndicadores::DepoisConfigurar(nrw::TnWinControl* AParent) {
  TnrwBaseDll::DepoisConfigurar(AParent);
  // The web and HTTP front ends lay the form out themselves.
  if (EhWebOrHttp())
    return;
  for (int k = 1; k <= 4; ++k) {
    const std::string inicial = std::to_string(2 * k - 1);
    const std::string final = std::to_string(2 * k);
    ConfigurarFaixa(k == 1 ? "Faixa Etária Quantia Anos" : "", "pFaixaId" + inicial,
                    "pFaixaId" + final);
    ConfigurarFaixa(k == 1 ? "Faixa Salarial Quantia Sal. Minimo" : "", "pFaixaSal" + inicial,
                    "pFaixaSal" + final);
  }
}

void TkvrIndicadores::ConfigurarFaixa(const std::string& ACaption, const std::string& AItemInicial,
                                      const std::string& AItemFinal) {
  nrw::TnFraControle* inicial = GetParams().EdFindFieldControl(AItemInicial);
  nrw::TnFraControle* final = GetParams().EdFindFieldControl(AItemFinal);
  // A definition without one of the two items has no band row to lay out.
  if (inicial == nullptr || final == nullptr)
    return;
  inicial->SetCaption(ACaption + " De ");
  final->SetCaption("à ");
  nrw::AlinharFrame(*inicial, *final, true, 0);
  final->SetLeft(final->Left() + 5);
}
