// Named values that carry the meaning of the run and of each printed line, for renderers
// that lay the report out by its structure (pages, tables, spreadsheets) rather than by
// its display text. All begin with "nrw", so they never clash with the report's own values.
//
// Run: nrwPeriodoInicial, nrwPeriodoFinal ("YYYY-MM"), nrwMeses (month columns),
// nrwMes1..nrwMes12 ("YYYY-MM" of each column), nrwFiltroEmpresa, nrwFiltroEstab,
// nrwFiltroClassifOrgan (as entered, when not empty), nrwEmissao ("YYYY-MM-DD").
// Line: nrwLinha ("grupo", "total", "indicador", "detalhe", and a subtotal's "subtotal" and
// "subtotalDetalhe"), nrwNivel (the level of a group line or of the group a subtotal totals,
// 0 the whole run), the group's codes and names (nrwEmpresa, nrwEmpresaNome, nrwEstab,
// nrwEstabNome, nrwUnidade, nrwUnidadeNome, those of the group's level), nrwTipo, nrwTitulo
// (as printed, trailing blanks removed), nrwMedida ("contagem", "moeda", "horas", "taxa")
// and nrwV1..nrwV12; with the corrected figures also nrwTotal (the period column, plain),
// nrwRegra (its rule, kvrCatalogo::RegraDoPeriodo), C15 (its printed text) and on a
// subtotal's rows nrwSubtotal ("Filial", "Empresa", "Geral"). The run's nrwColunaTotal is 1
// when its lines have the period column.
#include <array>
#include <string>

#include "frame/kvrIndicadores.h"
#include "nrw/Format.h"
#include "nrw/Locale.h"
#include "printing/CatalogoDeLinhas.h"
#include "printing/TextoSimples.h"

namespace {

constexpr int kColunas = 12;

const std::array<std::string, kColunas> kNomesDosValores = [] {
  std::array<std::string, kColunas> nomes;
  for (int k = 0; k < kColunas; ++k)
    nomes[k] = "nrwV" + std::to_string(k + 1);
  return nomes;
}();

const std::array<std::string, kColunas> kNomesDosMeses = [] {
  std::array<std::string, kColunas> nomes;
  for (int k = 0; k < kColunas; ++k)
    nomes[k] = "nrwMes" + std::to_string(k + 1);
  return nomes;
}();

// Every value that describes one line; all are emptied once the line has printed.
constexpr const char* kValoresDaLinha[] = {
    "nrwLinha",   "nrwNivel",       "nrwEmpresa", "nrwEmpresaNome", "nrwEstab",  "nrwEstabNome",
    "nrwUnidade", "nrwUnidadeNome", "nrwTipo",    "nrwTitulo",      "nrwMedida",
};
// The corrected figures' own, emptied as well.
constexpr const char* kValoresDaLinhaCorrigida[] = {"nrwSubtotal", "nrwTotal", "nrwRegra", "C15"};

std::string Competencia(nrw::TDateTime data) {
  return nrw::FormatIsoDate(data).substr(0, 7);
}

const char* Medida(int tipo, bool original) {
  switch (kvrCatalogo::Medida(tipo, original)) {
    case kvrCatalogo::TMedida::Moeda:
      return "moeda";
    case kvrCatalogo::TMedida::Horas:
      return "horas";
    case kvrCatalogo::TMedida::Taxa:
      return "taxa";
    case kvrCatalogo::TMedida::Contagem:
      break;
  }
  return "contagem";
}

std::string SemBrancosAoFim(std::string texto) {
  const size_t fim = texto.find_last_not_of(' ');
  texto.resize(fim == std::string::npos ? 0 : fim + 1);
  return texto;
}

const nrw::LocaleSettings& ConfiguracaoSimples() {
  static const nrw::LocaleSettings configuracao = [] {
    nrw::LocaleSettings c;
    c.tag = "und";
    c.decimalSeparator = ".";
    c.thousandSeparator = "";
    return c;
  }();
  return configuracao;
}

}  // namespace

std::string TextoSimples(const char* mascara, double valor) {
  if (valor == 0)
    return {};
  return nrw::FormatFloat(mascara, valor, ConfiguracaoSimples());
}

void TkvrIndicadores::DefinirValoresDaExecucao(const std::string& ACodigoEmpresa,
                                               const std::string& ACodigoEstab,
                                               const std::string& AClassifOrgan) {
  nrw::TnpqPowerParam& params = GetParams();
  params.SetValues("nrwPeriodoInicial", Competencia(ADataInicial));
  params.SetValues("nrwPeriodoFinal", Competencia(ADataFinal));
  // The columns are the months the print pass walks: from the initial date, one month at a
  // time, while before the end of the final month.
  int meses = 0;
  for (nrw::TDateTime data = ADataInicial; data < ADataFinal && meses < kColunas;
       data = nrw::IncMonth(data, 1)) {
    params.SetValues(kNomesDosMeses[meses], Competencia(data));
    ++meses;
  }
  params.SetValues("nrwMeses", std::to_string(meses));
  params.SetValues("nrwColunaTotal", FCriterio == kCriterioCorrigido ? "1" : "");
  params.SetValues("nrwFiltroEmpresa", ACodigoEmpresa);
  params.SetValues("nrwFiltroEstab", ACodigoEstab);
  params.SetValues("nrwFiltroClassifOrgan", AClassifOrgan);
  const nrw::TDateTime emissao = nrw::StrToDateDef(params.GetValues("pDataEmissao"), 0);
  params.SetValues("nrwEmissao", emissao == 0 ? std::string() : nrw::FormatIsoDate(emissao));
}

std::vector<nrw::Variant> TkvrIndicadores::ChaveDoGrupo() const {
  std::vector<nrw::Variant> chave;
  if (FTabelas.nivel >= 1)
    chave.emplace_back(FGrupoEmpresa);
  if (FTabelas.nivel >= 2)
    chave.emplace_back(FGrupoEstab);
  if (FTabelas.nivel >= 3)
    chave.emplace_back(FGrupoClassifOrgan);
  return chave;
}

void TkvrIndicadores::ImprimirLinha(int ASection, const char* ALinha, int ANivel, int ATipo) {
  // A page that this line starts is begun first, so its heading does not carry the line.
  Report().StartPageIfDue(ASection);

  const std::string_view linha = ALinha;
  const bool ehLinhaDeGrupo = linha == "grupo" || linha == "total";
  // A subtotal's rows are its main rows and breakdowns.
  const bool ehSubtotal = FSubtotal != nullptr && !ehLinhaDeGrupo;
  const char* tipoDeLinha = !ehSubtotal          ? ALinha
                            : linha == "detalhe" ? "subtotalDetalhe"
                                                 : "subtotal";
  nrw::TnpqPowerParam& params = GetParams();
  params.SetValues("nrwLinha", tipoDeLinha);
  params.SetValues("nrwNivel", ehLinhaDeGrupo ? std::to_string(ANivel)
                               : ehSubtotal   ? std::to_string(FTabelas.nivel)
                                              : std::string());
  if (FTabelas.nivel >= 1) {
    params.SetValues("nrwEmpresa", std::to_string(FGrupoEmpresa));
    params.SetValues("nrwEmpresaNome", FNomeEmpresa);
  }
  if (FTabelas.nivel >= 2) {
    params.SetValues("nrwEstab", std::to_string(FGrupoEstab));
    params.SetValues("nrwEstabNome", FNomeEstab);
  }
  if (FTabelas.nivel >= 3) {
    params.SetValues("nrwUnidade", FGrupoClassifOrgan);
    params.SetValues("nrwUnidadeNome", FDescrOrgan);
  }
  params.SetValues("nrwTitulo", SemBrancosAoFim(params.GetValues(ehLinhaDeGrupo ? "C14" : "C1")));
  const bool corrigido = FCriterio == kCriterioCorrigido;
  if (!ehLinhaDeGrupo) {
    params.SetValues("nrwTipo", std::to_string(ATipo));
    params.SetValues("nrwMedida", Medida(ATipo, !corrigido));
    for (int k = 0; k < kColunas; ++k)
      params.SetValues(kNomesDosValores[k], FValoresSimples[k]);
    if (corrigido) {
      params.SetValues("C15", FTotalTexto);
      params.SetValues("nrwTotal", FTotalSimples);
      params.SetValues("nrwRegra", FRegraDoTotal);
    }
  }
  if (ehSubtotal)
    params.SetValues("nrwSubtotal", FSubtotal);

  RepPrintSection(ASection);

  for (const char* nome : kValoresDaLinha)
    params.SetValues(nome, "");
  for (const std::string& nome : kNomesDosValores)
    params.SetValues(nome, "");
  if (corrigido) {
    for (const char* nome : kValoresDaLinhaCorrigida)
      params.SetValues(nome, "");
  }
}
