// The corrected figures' subtotals. Once the work tables are complete, the run's tables are
// summed into each coarser level it prints a subtotal of (Consolidar): establishments at
// level 3, companies at levels 2 and 3, the whole run when it holds several companies.
// The average salary is recomputed from the summed salaries and salaried headcounts; an
// establishment's transfers are those between establishments only, and a company's or the
// whole run's none, as the coarser level counts them. A subtotal then prints after its
// group's closing line as that group's lines at the coarser level.
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "aggregation/ChaveGrupo.h"
#include "aggregation/ColunasMes.h"
#include "aggregation/Consolidar.h"
#include "frame/kvrIndicadores.h"
#include "printing/CatalogoDeLinhas.h"
#include "printing/Subtotal.h"

namespace {

using kvrSubtotais::TSubtotal;

constexpr std::array<const char*, 3> kRotulos = {"Geral", "Empresa", "Filial"};
constexpr int kTipoSalarioNominal = 7;
constexpr int kTipoSalarioMedio = 8;
// Above every type of cdsPrincipal: every breakdown is due.
constexpr int kAlemDoUltimoTipo = 21;

int MesmoTipo(int tipo) {
  return tipo;
}

// The group of level `nivel` a member group belongs to.
std::pair<int, int> GrupoDoNivel(const agregacao::ChaveGrupo& membro, int nivel) {
  return {nivel >= 1 ? membro.empresa : 0, nivel >= 2 ? membro.estab : 0};
}

// Each type-7 row of `principal` gets the type-8 row of its group: the salaries of each month
// over the salaried headcount of `partes` that month, by the catalogue's ratio.
void DerivarSalarioMedio(nrw::TnClientDataSet& principal, nrw::TnClientDataSet& partes, int nivel) {
  const agregacao::PosicoesChave chave = agregacao::LocalizarChave(principal, nivel);
  const int ixTipo = principal.FieldIndex("Tipo");
  std::array<int, 12> ixMes{}, ixMesPartes{};
  for (size_t i = 0; i < agregacao::kColunasMes.size(); ++i) {
    ixMes[i] = principal.FieldIndex(agregacao::kColunasMes[i]);
    ixMesPartes[i] = partes.FieldIndex(agregacao::kColunasMes[i]);
  }
  const kvrCatalogo::TLinha& salarioMedio = *kvrCatalogo::Linha(kTipoSalarioMedio);

  struct Derivada {
    agregacao::ChaveGrupo grupo;
    std::array<std::optional<double>, 12> meses;
  };
  std::vector<Derivada> derivadas;
  for (principal.First(); !principal.Eof(); principal.Next()) {
    if (principal.Fields(ixTipo).AsInteger() != kTipoSalarioNominal)
      continue;
    Derivada derivada;
    derivada.grupo.Ler(principal, chave);
    kvrCatalogo::TFiguras salarios{}, funcionarios{};
    for (size_t m = 0; m < 12; ++m)
      salarios[m] = principal.Fields(ixMes[m]).AsFloat();
    std::vector<nrw::Variant> chaveDaParte;
    if (nivel >= 1)
      chaveDaParte.emplace_back(derivada.grupo.empresa);
    if (nivel >= 2)
      chaveDaParte.emplace_back(derivada.grupo.estab);
    if (nivel >= 3)
      chaveDaParte.emplace_back(derivada.grupo.classif);
    chaveDaParte.emplace_back(kvrCatalogo::kParteFuncionariosComSalario);
    if (partes.FindKey(chaveDaParte)) {
      for (size_t m = 0; m < 12; ++m)
        funcionarios[m] = partes.Fields(ixMesPartes[m]).AsFloat();
    }
    const kvrCatalogo::TPartes partesDoMes = [&](int tipo) -> const kvrCatalogo::TFiguras* {
      return tipo == kTipoSalarioNominal                         ? &salarios
             : tipo == kvrCatalogo::kParteFuncionariosComSalario ? &funcionarios
                                                                 : nullptr;
    };
    for (int m = 0; m < 12; ++m) {
      if (!principal.Fields(ixMes[static_cast<size_t>(m)]).IsNull())
        derivada.meses[static_cast<size_t>(m)] =
            kvrCatalogo::RazaoDoMes(salarioMedio, partesDoMes, m);
    }
    derivadas.push_back(std::move(derivada));
  }
  for (const Derivada& derivada : derivadas) {
    principal.Append();
    derivada.grupo.Gravar(principal, chave);
    principal.Fields(ixTipo).SetInteger(kTipoSalarioMedio);
    for (size_t m = 0; m < 12; ++m) {
      if (const std::optional<double>& media = derivada.meses[m]; media.has_value())
        principal.Fields(ixMes[m]).SetFloat(media.value());
    }
    principal.Post();
  }
  principal.First();
}

// Restores the tables and the subtotal being printed when a subtotal has printed.
template <class TTabelas>
class TImpressaoDoSubtotal {
 public:
  TImpressaoDoSubtotal(TTabelas& tabelas, const char*& subtotal)
      : tabelas_(tabelas), subtotal_(subtotal), antes_(tabelas), subtotalAntes_(subtotal) {}
  ~TImpressaoDoSubtotal() {
    tabelas_ = antes_;
    subtotal_ = subtotalAntes_;
  }
  TImpressaoDoSubtotal(const TImpressaoDoSubtotal&) = delete;
  TImpressaoDoSubtotal& operator=(const TImpressaoDoSubtotal&) = delete;

 private:
  TTabelas& tabelas_;
  const char*& subtotal_;
  const TTabelas antes_;
  const char* const subtotalAntes_;
};

}  // namespace

void TkvrIndicadores::MontarSubtotais() {
  for (auto& subtotal : FSubtotais)
    subtotal.reset();
  // The members of each coarser group: its distinct groups at the level below it (the
  // companies of the whole run, the establishments of a company, the units of an
  // establishment), among the groups the run prints.
  std::array<std::map<std::pair<int, int>, std::set<std::string>>, 3> membros;
  std::set<int> empresas;
  const agregacao::PosicoesChave chave = agregacao::LocalizarChave(*cdsPrincipal, FQuebra);
  agregacao::ChaveGrupo membro;
  for (cdsPrincipal->First(); !cdsPrincipal->Eof(); cdsPrincipal->Next()) {
    membro.Ler(*cdsPrincipal, chave);
    empresas.insert(membro.empresa);
    membros[0][GrupoDoNivel(membro, 0)].insert(std::to_string(membro.empresa));
    membros[1][GrupoDoNivel(membro, 1)].insert(std::to_string(membro.estab));
    membros[2][GrupoDoNivel(membro, 2)].insert(membro.classif);
  }
  cdsPrincipal->First();

  for (int nivel = 0; nivel < FQuebra; ++nivel) {
    auto subtotal = std::make_unique<TSubtotal>();
    subtotal->nivel = nivel;
    subtotal->rotulo = kRotulos[static_cast<size_t>(nivel)];
    for (const auto& [grupo, deles] : membros[static_cast<size_t>(nivel)]) {
      if (deles.size() >= 2)
        subtotal->imprimem.insert(grupo);
    }
    if (subtotal->imprimem.empty())
      continue;

    const auto consolidar = [&](nrw::TnClientDataSet* tabela, const char* indice, const char* extra,
                                const std::function<int(int)>& tipo) {
      return tabela != nullptr ? agregacao::Consolidar(*tabela, FQuebra, nivel, indice, extra, tipo)
                               : nullptr;
    };
    subtotal->principal = consolidar(cdsPrincipal.get(), ";Tipo", nullptr,
                                     [](int tipo) { return tipo == kTipoSalarioMedio ? 0 : tipo; });
    subtotal->partes = consolidar(cdsPartes.get(), ";Tipo", nullptr, [](int tipo) {
      return tipo == kvrCatalogo::kParteFuncionariosComSalario ? tipo : 0;
    });
    // Level 2 counts the moves between establishments; a contract never changes company.
    if (nivel == 2) {
      subtotal->transferencias = consolidar(cdsPartes.get(), ";Tipo", nullptr, [](int tipo) {
        return tipo == kvrCatalogo::kParteRecebidasDeOutraFilial
                   ? kvrCatalogo::kTipoTransferenciasRecebidas
               : tipo == kvrCatalogo::kParteCedidasAOutraFilial
                   ? kvrCatalogo::kTipoTransferenciasCedidas
                   : 0;
      });
    }
    subtotal->sexo = consolidar(cdsSexo.get(), ";Tipo", "Sexo", &MesmoTipo);
    subtotal->faixasid = consolidar(cdsFaixasid.get(), ";Faixa;Tipo", "Faixa", &MesmoTipo);
    subtotal->faixasSal = consolidar(cdsFaixasSal.get(), ";Faixa;Tipo", "Faixa", &MesmoTipo);
    subtotal->custos = consolidar(cdsCustos.get(), ";Desc;Tipo", "Desc", &MesmoTipo);
    if (subtotal->principal && subtotal->partes)
      DerivarSalarioMedio(*subtotal->principal, *subtotal->partes, nivel);
    if (nivel == 0) {
      for (const int empresa : empresas) {
        const auto achou = FMesesComFolha.find(empresa);
        if (achou == FMesesComFolha.end())
          continue;
        for (size_t m = 0; m < 12; ++m)
          subtotal->mesesComFolha[m] = subtotal->mesesComFolha[m] || achou->second[m];
      }
    }
    FSubtotais[static_cast<size_t>(nivel)] = std::move(subtotal);
  }
}

bool TkvrIndicadores::ImprimirSubtotal(int ANivel) {
  TSubtotal* subtotal = FSubtotais[static_cast<size_t>(ANivel)].get();
  if (subtotal == nullptr || subtotal->imprimem.count({ANivel >= 1 ? FGrupoEmpresa : 0,
                                                       ANivel >= 2 ? FGrupoEstab : 0}) == 0)
    return false;

  const TImpressaoDoSubtotal restaurar(FTabelas, FSubtotal);
  FTabelas = {.nivel = ANivel,
              .principal = subtotal->principal.get(),
              .transferencias = subtotal->transferencias.get(),
              .sexo = subtotal->sexo.get(),
              .faixasid = subtotal->faixasid.get(),
              .faixasSal = subtotal->faixasSal.get(),
              .custos = subtotal->custos.get(),
              .partes = subtotal->partes.get()};
  FSubtotal = subtotal->rotulo;
  FImprimiuSexo = FImprimiuFaixaEtaria = FImprimiuFaixaSalarial = FImprimiuCustos =
      FImprimiuTransferencias = FImprimiuRotatividade = false;
  IniciarFigurasDoGrupo();

  nrw::TnClientDataSet& principal = *subtotal->principal;
  if (principal.FindKey(ChaveDoGrupo())) {
    const int ixTipo = principal.FieldIndex("Tipo");
    std::array<int, 12> ixMes{};
    for (size_t i = 0; i < agregacao::kColunasMes.size(); ++i)
      ixMes[i] = principal.FieldIndex(agregacao::kColunasMes[i]);
    for (;;) {
      const int tipo = principal.Fields(ixTipo).AsInteger();
      ImprimirDetalhamentosDevidos(tipo);
      ImprimirLinhaPrincipal(
          tipo,
          [&](int mes) { return principal.Fields(ixMes[static_cast<size_t>(mes - 1)]).AsFloat(); },
          "indicador");
      if (ProximoMudouQuebra(principal, ANivel) || principal.Eof())
        break;
    }
  }
  ImprimirDetalhamentosDevidos(kAlemDoUltimoTipo);
  return true;
}

void TkvrIndicadores::ImprimirTotalGeral() {
  if (!FSubtotais[0] || FSubtotais[0]->imprimem.empty())
    return;
  nrw::TnpqPowerParam& params = GetParams();
  const TImpressaoDoSubtotal restaurar(FTabelas, FSubtotal);
  FTabelas.nivel = 0;
  params.SetValues("pControleCustoEmpresa", "");
  params.SetValues("pEmpresaCabecalho", "Total Geral");
  params.SetValues("C14", "Total Geral");
  ImprimirLinha(10, "total", 0, 0);
  params.SetValues("C14", "");
  ImprimirSubtotal(0);
  ImprimirRegua();
}
