// The breakdown rows: headcount by sex, by age band and by salary band, and the cost lines.
// The four printers share one shape: find the group's first row in the breakdown's table,
// print each of its rows as an indicator row, stop at the next group.
#include <array>
#include <string>
#include <vector>

#include "aggregation/ColunasMes.h"
#include "frame/kvrIndicadores.h"
#include "nrw/Format.h"

namespace {

std::string RotuloSexo(const nrw::TnField& campo) {
  return campo.AsInteger() == 1 ? "Sexo - Masculino " : "Sexo - Feminino  ";
}

// Characters 1-2 and 3-4 of a band key such as "1825" (limits written with two digits).
std::string RotuloFaixa(const std::string& prefixo, const std::string& semFaixa,
                        const std::string& faixa) {
  if (faixa.empty())
    return semFaixa;
  return prefixo + faixa.substr(0, 2) + " - " + faixa.substr(std::min<size_t>(2, faixa.size()), 2);
}

std::string RotuloFaixaEtaria(const nrw::TnField& campo) {
  return RotuloFaixa("Faixa Etária ", "Sem Faixa Etária ", campo.AsString());
}

std::string RotuloFaixaSalarial(const nrw::TnField& campo) {
  return RotuloFaixa("Faixa Salarial   ", "Sem Faixa Salarial ", campo.AsString());
}

std::string RotuloCusto(const nrw::TnField& campo) {
  return campo.AsString();
}

}  // namespace

void TkvrIndicadores::ImprimirSexo() {
  ImprimirDetalhamento(cdsSexo.get(), "Sexo", &RotuloSexo, "00", FImprimiuSexo);
}

void TkvrIndicadores::ImprimirFaixaEtaria() {
  ImprimirDetalhamento(cdsFaixasid.get(), "Faixa", &RotuloFaixaEtaria, "00", FImprimiuFaixaEtaria);
}

void TkvrIndicadores::ImprimirFaixaSalarial() {
  ImprimirDetalhamento(cdsFaixasSal.get(), "Faixa", &RotuloFaixaSalarial, "00",
                       FImprimiuFaixaSalarial);
}

void TkvrIndicadores::ImprimirCustos() {
  ImprimirDetalhamento(cdsCustos.get(), "Desc", &RotuloCusto, "##,###,###,##0.00", FImprimiuCustos);
}

void TkvrIndicadores::ImprimirDetalhamento(nrw::TnClientDataSet* _ATabela,
                                           const std::string& _ACampoRotulo,
                                           std::string (*_ARotulo)(const nrw::TnField& _ACampo),
                                           const char* _AMascara, bool& _AImprimiu) {
  std::vector<nrw::Variant> chave{FGrupoEmpresa};
  if (FQuebra >= 2)
    chave.emplace_back(FGrupoEstab);
  if (FQuebra >= 3)
    chave.emplace_back(FGrupoClassifOrgan);

  if (_ATabela != nullptr && _ATabela->FindKey(chave)) {
    const int ixRotulo = _ATabela->FieldIndex(_ACampoRotulo);
    if (_ACampoRotulo == "Sexo")
      ixSSexo = ixRotulo;
    if (_ACampoRotulo == "Faixa")
      ixFFaixas = ixRotulo;
    std::array<int, 12> ixMes{};
    for (size_t i = 0; i < agregacao::kColunasMes.size(); ++i)
      ixMes[i] = _ATabela->FieldIndex(agregacao::kColunasMes[i]);

    while (!_ATabela->Eof()) {
      // The label is the same for every month; set once, it also stands when the period
      // holds no month.
      GetParams().SetValues("C1", _ARotulo(_ATabela->Fields(ixRotulo)));
      PreencherMeses([&](int mes) {
        const double valor = _ATabela->Fields(ixMes[mes - 1]).AsFloat();
        return valor == 0 ? std::string() : nrw::FormatFloat(_AMascara, valor);
      });
      RepPrintSection(11);
      if (ProximoMudouQuebra(*_ATabela))
        break;
    }
  }
  _AImprimiu = true;
}
