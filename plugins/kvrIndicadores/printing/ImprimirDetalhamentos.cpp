// The breakdown rows: headcount by sex, by age band and by salary band, and the cost lines;
// and the corrected figures' transfer lines, which print from a table of their own after
// "Demitidos no Mês". The printers share one shape: find the group's first row in the
// table, print each of its rows as a row of section 11, stop at the next group. They print
// from FTabelas: the run's own tables, or a subtotal's.
#include <array>
#include <string>
#include <vector>

#include "aggregation/ColunasMes.h"
#include "aggregation/LimitesFaixas.h"
#include "frame/kvrIndicadores.h"
#include "nrw/Format.h"
#include "printing/CatalogoDeLinhas.h"
#include "printing/TextoSimples.h"

namespace {

// The original figures label every code but 1 as female.
std::string RotuloSexo(const nrw::TnField& campo, bool original) {
  const int64_t codigo = campo.AsInteger();
  if (codigo == 1)
    return "Sexo - Masculino ";
  if (codigo == 2 || original)
    return "Sexo - Feminino  ";
  return "Sexo - Não Informado";
}

// The band's own limits, as its key holds them ("18-25", "41-120").
std::string RotuloFaixa(const std::string& prefixo, const std::string& semFaixa,
                        const std::string& faixa) {
  if (faixa.empty())
    return semFaixa;
  const std::size_t separador = agregacao::SeparadorDaChave(faixa);
  if (separador == std::string::npos)
    return prefixo + faixa;
  return prefixo + faixa.substr(0, separador) + " - " + faixa.substr(separador + 1);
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
  const bool original = FCriterio == kCriterioOriginal;
  ImprimirDetalhamento(
      FTabelas.sexo, "Sexo",
      [original](const nrw::TnField& campo) { return RotuloSexo(campo, original); }, "00", "0",
      "detalhe", FImprimiuSexo);
}

void TkvrIndicadores::ImprimirFaixaEtaria() {
  ImprimirDetalhamento(FTabelas.faixasid, "Faixa", &RotuloFaixaEtaria, "00", "0", "detalhe",
                       FImprimiuFaixaEtaria);
}

void TkvrIndicadores::ImprimirFaixaSalarial() {
  ImprimirDetalhamento(FTabelas.faixasSal, "Faixa", &RotuloFaixaSalarial, "00", "0", "detalhe",
                       FImprimiuFaixaSalarial);
}

void TkvrIndicadores::ImprimirCustos() {
  ImprimirDetalhamento(FTabelas.custos, "Desc", &RotuloCusto, "##,###,###,##0.00", "0.00",
                       "detalhe", FImprimiuCustos);
}

// Each transfer line is an indicator row of its type, its values written as a main row's.
void TkvrIndicadores::ImprimirTransferencias() {
  ImprimirDetalhamento(
      FTabelas.transferencias, "Tipo",
      [](const nrw::TnField& campo) {
        const char* titulo = kvrCatalogo::Titulo(static_cast<int>(campo.AsInteger()), false);
        return std::string(titulo != nullptr ? titulo : "");
      },
      "##0.00", "0.00", "indicador", FImprimiuTransferencias);
}

void TkvrIndicadores::ImprimirDetalhamento(nrw::TnClientDataSet* ATabela,
                                           const std::string& ACampoRotulo, const TRotulo& ARotulo,
                                           const char* AMascara, const char* AMascaraSimples,
                                           const char* ALinha, bool& AImprimiu) {
  if (ATabela != nullptr && ATabela->FindKey(ChaveDoGrupo())) {
    const int ixRotulo = ATabela->FieldIndex(ACampoRotulo);
    std::array<int, 12> ixMes{};
    for (size_t i = 0; i < agregacao::kColunasMes.size(); ++i)
      ixMes[i] = ATabela->FieldIndex(agregacao::kColunasMes[i]);
    const int ixTipo = ATabela->FieldIndex("Tipo");

    while (!ATabela->Eof()) {
      // The label is the same for every month; set once, it also stands when the period
      // holds no month.
      GetParams().SetValues("C1", ARotulo(ATabela->Fields(ixRotulo)));
      const auto texto = [&](double valor) {
        return valor == 0 ? std::string() : nrw::FormatFloat(AMascara, valor);
      };
      const auto simples = [&](double valor) { return TextoSimples(AMascaraSimples, valor); };
      const int tipo = ATabela->Fields(ixTipo).AsInteger();
      const kvrCatalogo::TFiguras figuras = PreencherMeses(
          [&](int mes) { return ATabela->Fields(ixMes[mes - 1]).AsFloat(); }, texto, simples);
      PreencherTotal(tipo, figuras, texto, simples);
      ImprimirLinha(11, ALinha, 0, tipo);
      if (ProximoMudouQuebra(*ATabela, FTabelas.nivel))
        break;
    }
  }
  AImprimiu = true;
}
