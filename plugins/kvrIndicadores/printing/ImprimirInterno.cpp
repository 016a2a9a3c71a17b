// One complete report run: read the parameters, build the statements, aggregate every
// indicator into the work tables, then print group by group: opening lines, one row per
// indicator type with the breakdowns in their places, closing lines, optional page end.
// With the corrected figures a group's opening lines are those of the levels that begin
// with it and its closing lines those of the levels that end with it, every line has its
// period column, an establishment's and a company's closing lines are followed by their
// subtotals and a run of several companies ends with its grand total; the original figures
// open and close every level at every group.
#include <absl/cleanup/cleanup.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "aggregation/ColunasMes.h"
#include "frame/Periodo.h"
#include "frame/SituacoesAuxilio.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Format.h"
#include "nrw/Locale.h"
#include "printing/CatalogoDeLinhas.h"
#include "printing/Subtotal.h"

namespace {

// Above every type of cdsPrincipal: every breakdown is due.
constexpr int kAlemDoUltimoTipo = 21;

// Codes are padded to four digits, so company 7 is written "0007"; a longer code keeps all its
// digits.
std::string Codigo(int codigo) {
  return nrw::FormatFloat("0000", codigo);
}

}  // namespace

void TkvrIndicadores::ImprimirInterno() {
  // Registered before anything prints, because the page heading is printed from this event when
  // the host reaches section 1.
  Report().SetSectionEvent(
      [this](void* sender, int section) { DoCabecalhoSection(sender, section); });

  std::string codigoEmpresa, codigoEstab, classifOrgan;
  LerParametros(codigoEmpresa, codigoEstab, classifOrgan);
  DefinirValoresDaExecucao(codigoEmpresa, codigoEstab, classifOrgan);

  // CriarTabelasDaExecucao does not create these three, so they start empty here and a breakdown
  // that is never built stays null, which ImprimirDetalhamento takes as no rows to print.
  cdsFaixasid.reset();
  cdsFaixasSal.reset();
  cdsSexo.reset();
  // The page break cannot be finer than the grouping: with pQuebra 1 and pQuebraPag 3 the run
  // breaks pages at level 1. Without this the original figures, which compare the two levels for
  // equality, would never end a page in such a run.
  if (FQuebraPagina > FQuebra)
    FQuebraPagina = FQuebra;

  CriarTabelasDaExecucao();
  // Runs when the run's scope ends, however it ends.
  const absl::Cleanup limpeza = [this] {
    // FTabelas holds plain pointers into the tables released below, so it is emptied first and
    // never points at a destroyed table.
    FTabelas = TTabelasImpressas();
    for (auto& subtotal : FSubtotais)
      subtotal.reset();
    cdsPrincipal.reset();
    cdsTransferencias.reset();
    cdsPartes.reset();
    nrw::DestruirSQL(FListaQuebra);
    cdsFaixasid.reset();
    cdsFaixasSal.reset();
    cdsCustos.reset();
    cdsSexo.reset();
  };

  MontarSQLs(codigoEmpresa, codigoEstab, classifOrgan, ADataInicial, ADataFinal);
  AnunciarConsultas();
  Agregar();
  // Taken only after Agregar, since the sex and band tables were reset above and their pointers
  // would still be null before it. With the original figures the transfers and parts tables stay
  // null and their printers skip them.
  FTabelas = {.nivel = FQuebra,
              .principal = cdsPrincipal.get(),
              .transferencias = cdsTransferencias.get(),
              .sexo = cdsSexo.get(),
              .faixasid = cdsFaixasid.get(),
              .faixasSal = cdsFaixasSal.get(),
              .custos = cdsCustos.get(),
              .partes = cdsPartes.get()};
  FSubtotal = nullptr;
  if (FComSubtotais)
    MontarSubtotais();

  nrw::TnpqPowerParam& params = GetParams();
  const int total = cdsPrincipal->RecordCount();
  int posicao = 0;
  // Makes the first row open a group; from then on the value comes from comparing each row with
  // the one before it.
  FNovoGrupo = true;
  FImprimiuSexo = FImprimiuFaixaEtaria = FImprimiuFaixaSalarial = FImprimiuCustos =
      FImprimiuTransferencias = FImprimiuRotatividade = false;
  FFilialAberta = false;
  FGrupoEmpresa = 0;
  FGrupoEstab = 0;
  FGrupoClassifOrgan.clear();

  FListaQuebra = nrw::ExecutarSQL(FSQLQuebra, true, true);
  nrw::CDS(FListaQuebra).First();
  cdsPrincipal->First();
  // Has to run before ixMes is filled below, because that array copies the column indexes by
  // value.
  LocalizarColunas();

  const std::array<int, 12> ixMes = {ixJan, ixFev, ixMar, ixAbr, ixMai, ixJun,
                                     ixJul, ixAgo, ixSet, ixOut, ixNov, ixDez};
  // A control break over cdsPrincipal: the rows of a group must be adjacent and in rising Tipo, or
  // a group would open twice and its breakdowns print out of place. With no rows no group opens or
  // closes.
  while (!cdsPrincipal->Eof()) {
    params.SetValues("pControleCustoEmpresa",
                     std::to_string(cdsPrincipal->Fields(ixPCodigoEmpresa).AsInteger()));
    FGrupoEmpresa = cdsPrincipal->Fields(ixPCodigoEmpresa).AsInteger();
    if (FQuebra >= 2)
      FGrupoEstab = cdsPrincipal->Fields(ixPCodigoEstab).AsInteger();
    if (FQuebra >= 3)
      FGrupoClassifOrgan = cdsPrincipal->Fields(ixPClassifOrgan).AsString();

    // The group's codes are set just above because AbrirGrupo looks up the names and writes the
    // opening lines from them.
    if (FNovoGrupo)
      AbrirGrupo();

    const int tipo = cdsPrincipal->Fields(ixPTipo).AsInteger();
    // Called before the row itself, so a breakdown that belongs between two types lands there: at
    // type 7 the transfers, turnover, sex and age rows still pending print first.
    ImprimirDetalhamentosDevidos(tipo);

    ImprimirLinhaPrincipal(
        tipo, [&](int mes) { return cdsPrincipal->Fields(ixMes[mes - 1]).AsFloat(); }, "indicador");

    // Moves on before comparing: the FGrupo fields still describe the row just printed, so a
    // difference means that its group has ended.
    cdsPrincipal->Next();
    FNovoGrupo =
        cdsPrincipal->Fields(ixPCodigoEmpresa).AsInteger() != FGrupoEmpresa ||
        (FQuebra >= 2 && cdsPrincipal->Fields(ixPCodigoEstab).AsInteger() != FGrupoEstab) ||
        (FQuebra >= 3 && cdsPrincipal->Fields(ixPClassifOrgan).AsString() != FGrupoClassifOrgan);
    // The last group has no following row to differ from, so the end of the table is tested on its
    // own; otherwise its closing lines could be lost.
    if (FNovoGrupo || cdsPrincipal->Eof()) {
      const bool fimDaEmpresa = cdsPrincipal->Eof() ||
                                cdsPrincipal->Fields(ixPCodigoEmpresa).AsInteger() != FGrupoEmpresa;
      // The end of a company also ends its establishment. Going from company 1, establishment 1 to
      // company 2, establishment 1, the establishment code alone would show no change.
      const bool fimDaFilial =
          fimDaEmpresa ||
          (FQuebra >= 2 && cdsPrincipal->Fields(ixPCodigoEstab).AsInteger() != FGrupoEstab);
      // The original figures end a page only when the page-break level is the grouping
      // level; the corrected ones after every group of the page-break level.
      const bool mudouPagina =
          FQuebraPagina == FQuebra || fimDaEmpresa || (FQuebraPagina >= 2 && fimDaFilial);
      // With grouping level 3 and page-break level 2, the corrected figures stay on the page from
      // one unit to the next of the same establishment and end it when the establishment changes.
      if (FCriterio == kCriterioOriginal)
        FecharGrupo(FQuebra == FQuebraPagina, true, true);
      else
        FecharGrupo(mudouPagina, fimDaFilial, fimDaEmpresa);
    }

    // C14 carries the text of the opening and closing lines, one column past the twelve months in
    // C2 to C13; it is emptied so that the text does not stay for later rows.
    params.SetValues("C14", "");
    Report().CSLShowProgress(++posicao, total);
  }
  // Must run inside this scope, while the subtotals and tables still exist; the cleanup releases
  // them on return.
  ImprimirTotalGeral();
}

// Turns the form's parameters into the run's fields. A level that is missing or not a number
// becomes 1 and an unreadable date becomes 0; the company, establishment and unit filters are
// handed back as text.
void TkvrIndicadores::LerParametros(std::string& ACodigoEmpresa, std::string& ACodigoEstab,
                                    std::string& AClassifOrgan) {
  nrw::TnpqPowerParam& params = GetParams();
  FQuebra = nrw::StrToIntDef(params.GetValues("pQuebra"), 1);
  FQuebraPagina = nrw::StrToIntDef(params.GetValues("pQuebraPag"), 1);
  ADataInicial = nrw::StrToDateDef(params.GetValues("pDataInicial"), 0);
  ADataFinal = nrw::StrToDateDef(params.GetValues("pDataFinal"), 0);
  ACodigoEmpresa = params.GetValues("pCodigoEmpresa");
  ACodigoEstab = params.GetValues("pCodigoEstab");
  AClassifOrgan = params.GetValues("pClassifOrgan");
  // Any value other than the original criterion's code, an unreadable one included, selects the
  // corrected figures.
  FCriterio =
      nrw::StrToIntDef(params.GetValues("pCriterio"), kCriterioCorrigido) == kCriterioOriginal
          ? kCriterioOriginal
          : kCriterioCorrigido;
  // 'pSubtotais': 1 Sim (the default, also for a definition without the item), 2 Não.
  const bool temSubtotais = params.Param(kItemSubtotais) != nullptr;
  FComSubtotais =
      FCriterio == kCriterioCorrigido &&
      (!temSubtotais || nrw::StrToIntDef(params.GetValues(kItemSubtotais), 1) != kSubtotaisNao);
  if (FCriterio == kCriterioOriginal && temSubtotais)
    params.SetValues(kItemSubtotais, "");  // earlier versions had no such item
  FTiposSitAuxilio.clear();
  if (FCriterio == kCriterioCorrigido) {
    // The default list applies only where the definition lacks the item; an item that is present
    // is read as it stands.
    FTiposSitAuxilio = kvrSituacoes::LerTiposSit(
        params, params.Param(kvrSituacoes::kItem) != nullptr ? params.GetValues(kvrSituacoes::kItem)
                                                             : kvrSituacoes::kPadrao);
  } else if (params.Param(kvrSituacoes::kItem) != nullptr) {
    // Earlier versions had no such item: their runs echo none, as they did.
    params.SetValues(kvrSituacoes::kItem, "");
  }
  // The end date goes to the end of its month under both criteria, the start date to the first day
  // only with the corrected figures. A period of 15/01 to 10/03 thus covers January to March
  // whole, while the original figures still begin on 15/01.
  ADataFinal = nrw::EndOfTheMonth(ADataFinal);
  // The dates are competences: with the corrected figures every statement covers whole
  // months.
  if (FCriterio == kCriterioCorrigido && ADataInicial != 0)
    ADataInicial = nrw::StartOfTheMonth(ADataInicial);

  // The form refuses these periods; the run checks again, since a longer period would write
  // its thirteenth month over the opening and closing lines' value and share a work-table
  // column.
  kvrPeriodo::VerificarPeriodo(params, ADataInicial, ADataFinal);
}

// The transfers and parts tables exist only with the corrected figures. They are reset first so
// that an original run finds them null, which the printing code tests for.
void TkvrIndicadores::CriarTabelasDaExecucao() {
  CriarTabela(cdsPrincipal, ";Tipo", 1);
  cdsPrincipal->CreateDataSet();
  cdsTransferencias.reset();
  cdsPartes.reset();
  if (FCriterio == kCriterioCorrigido) {
    CriarTabela(cdsTransferencias, ";Tipo", 1);
    cdsTransferencias->CreateDataSet();
    CriarTabela(cdsPartes, ";Tipo", 1);
    cdsPartes->CreateDataSet();
  }
}

// Fills the work tables, and must finish before printing starts, since the rows and breakdowns of
// a group are read from several of them at once. The criteria differ in types 1 to 6 and in the
// transfers; from type 7 on both take the same steps.
void TkvrIndicadores::Agregar() {
  if (FCriterio == kCriterioOriginal) {
    for (int tipo = 1; tipo <= 4; ++tipo)
      ProcessarIndicador(tipo);
    ProcessarSexo(5);
    ProcessarFaixas(cdsFaixasid, 6);
  } else {
    ProcessarQuadro();
    ProcessarIndicador(2);
    ProcessarIndicador(3);
    // Transfers are moves between groups below the company, so a run grouped by company alone has
    // none to count.
    if (FQuebra >= 2) {
      ProcessarIndicador(kvrCatalogo::kTipoTransferenciasRecebidas);
      ProcessarIndicador(kvrCatalogo::kTipoTransferenciasCedidas);
    }
  }
  ProcessarIndicador(7);
  ProcessarFaixas(cdsFaixasSal, 9);
  for (int tipo = 10; tipo <= 17; ++tipo)
    ProcessarIndicador(tipo);
  ProcessarCustos(FSQLEventoCustos, 18);
  ProcessarIndicador(20);
  // The period average of a stock line counts only months with payroll, so these must be known
  // before the first group opens. The original figures have no period column and do not need them.
  if (FCriterio == kCriterioCorrigido)
    LerMesesComFolha();
}

// Finds the column positions once, so the print loop does not search by name at each row. The
// establishment and unit columns are looked up only at the levels that have them, so every use of
// those indexes must keep the same FQuebra test.
void TkvrIndicadores::LocalizarColunas() {
  const nrw::TnQuery& lista = *FListaQuebra;
  ixQCodigoEmpresa = lista.FieldIndex("CodigoEmpresa");
  ixQNomeEmpresa = lista.FieldIndex("NomeEmpresa");
  if (FQuebra >= 2) {
    ixQCodigoEstab = lista.FieldIndex("CodigoEstab");
    ixQNomeEstab = lista.FieldIndex("NomeEstab");
  }
  if (FQuebra >= 3) {
    ixQClassifOrgan = lista.FieldIndex("ClassifOrgan");
    ixQDescrOrgan = lista.FieldIndex("DescrOrgan");
  }

  ixPCodigoEmpresa = cdsPrincipal->FieldIndex("CodigoEmpresa");
  if (FQuebra >= 2)
    ixPCodigoEstab = cdsPrincipal->FieldIndex("CodigoEstab");
  if (FQuebra >= 3)
    ixPClassifOrgan = cdsPrincipal->FieldIndex("ClassifOrgan");
  ixPTipo = cdsPrincipal->FieldIndex("Tipo");

  int* const meses[] = {&ixJan, &ixFev, &ixMar, &ixAbr, &ixMai, &ixJun,
                        &ixJul, &ixAgo, &ixSet, &ixOut, &ixNov, &ixDez};
  // Pairs the index fields with kColunasMes by position, January first; the print loop then reads
  // calendar month m at m - 1.
  for (int i = 0; i < 12; ++i)
    *meses[i] = cdsPrincipal->FieldIndex(agregacao::kColunasMes[i]);
}

std::string TkvrIndicadores::CabecalhoEmpresa() const {
  return Codigo(FGrupoEmpresa) + "-" + FNomeEmpresa;
}

void TkvrIndicadores::AbrirGrupo() {
  nrw::TnQuery& lista = *FListaQuebra;
  // The key has one part per grouping level, in the order company, establishment, unit; at level 2
  // it holds the first two.
  std::vector<nrw::Variant> chave{FGrupoEmpresa};
  if (FQuebra >= 2)
    chave.emplace_back(FGrupoEstab);
  if (FQuebra >= 3)
    chave.emplace_back(FGrupoClassifOrgan);
  // A group missing from the list gets empty names rather than the previous group's.
  const bool achou = lista.Locate(chave);
  FNomeEmpresa = achou ? lista.AsString(ixQNomeEmpresa) : std::string();
  FNomeEstab = achou && FQuebra >= 2 ? lista.AsString(ixQNomeEstab) : std::string();
  FDescrOrgan = achou && FQuebra >= 3 ? lista.AsString(ixQDescrOrgan) : std::string();

  // Drops the previous group's figures and loads this group's parts. It must come before the
  // group's first row, which starts adding its own figures to the same map.
  if (FCriterio == kCriterioCorrigido)
    IniciarFigurasDoGrupo();

  nrw::TnpqPowerParam& params = GetParams();
  params.SetValues("pEmpresaCabecalho", CabecalhoEmpresa());
  // At level 3 several units share an establishment, so its heading prints before the first unit
  // only and FFilialAberta holds it back until FecharGrupo closes the establishment. At level 2
  // each group is an establishment and always gets its heading.
  const bool abreFilial = FCriterio == kCriterioOriginal || FQuebra < 3 || !FFilialAberta;
  if (FQuebra >= 2 && abreFilial) {
    params.SetValues("C14", "    Filial: " + Codigo(FGrupoEstab) + "-" + FNomeEstab);
    ImprimirLinha(10, "grupo", 2, 0);
  }
  FFilialAberta = true;
  if (FQuebra >= 3) {
    params.SetValues("C14", "       Organograma: " + FGrupoClassifOrgan + "-" + FDescrOrgan);
    ImprimirLinha(10, "grupo", 3, 0);
  }
  if (FQuebra >= 2)
    ImprimirRegua();
}

// Closes from the inside out: pending breakdowns, unit, establishment, company, then the page. The
// flags say which outer levels end with this group.
void TkvrIndicadores::FecharGrupo(bool ANovaPagina, bool AFimDaFilial, bool AFimDaEmpresa) {
  // A group whose last row is type 7 has not yet reached the salary bands or the costs; passing a
  // type above them all prints what is left before the totals.
  ImprimirDetalhamentosDevidos(kAlemDoUltimoTipo);
  ImprimirRegua();

  nrw::TnpqPowerParam& params = GetParams();
  if (FQuebra >= 3) {
    params.SetValues("C14",
                     "        Total do Organograma: " + FGrupoClassifOrgan + "-" + FDescrOrgan);
    ImprimirLinha(10, "total", 3, 0);
  }
  bool subtotalDaFilial = false;
  if (FQuebra >= 2 && AFimDaFilial) {
    params.SetValues("C14", "    Total da Filial: " + Codigo(FGrupoEstab) + "-" + FNomeEstab);
    ImprimirLinha(10, "total", 2, 0);
    // Lets the next AbrirGrupo print an establishment heading again.
    FFilialAberta = false;
    subtotalDaFilial = ImprimirSubtotal(2);
  }
  if (AFimDaEmpresa) {
    // A rule parts the establishment's subtotal rows from the company's closing line; without a
    // subtotal the two closing lines follow each other directly.
    if (subtotalDaFilial)
      ImprimirRegua();
    params.SetValues("C14", "Total da Empresa: " + Codigo(FGrupoEmpresa) + "-" + FNomeEmpresa);
    params.SetValues("pEmpresaCabecalho", CabecalhoEmpresa());
    ImprimirLinha(10, "total", 1, 0);
    ImprimirSubtotal(1);
  }
  ImprimirRegua();

  if (ANovaPagina)
    RepEndOfPage(true);
  // Cleared last, so that the next group prints each breakdown again.
  FImprimiuSexo = FImprimiuFaixaEtaria = FImprimiuFaixaSalarial = FImprimiuCustos =
      FImprimiuTransferencias = FImprimiuRotatividade = false;
}

void TkvrIndicadores::ImprimirRegua() {
  RepPrintSection(FCriterio == kCriterioCorrigido ? 13 : 9);
}

// Each breakdown is due once the type passes the one it follows. The tests use "greater than"
// because a group may lack a row of the exact type, and each printer sets its flag even when it
// has no rows, so it runs once per group. The order of the tests is the order on paper.
void TkvrIndicadores::ImprimirDetalhamentosDevidos(int ATipo) {
  if (ATipo > 3 && !FImprimiuTransferencias)
    ImprimirTransferencias();
  // Waits for type 4 to have printed, because the turnover is computed from the figures kept from
  // types 1 to 4.
  if (ATipo > 4 && !FImprimiuRotatividade)
    ImprimirRotatividade();
  if (ATipo > 4 && !FImprimiuSexo)
    ImprimirSexo();
  if (ATipo > 5 && !FImprimiuFaixaEtaria)
    ImprimirFaixaEtaria();
  if (ATipo > 8 && !FImprimiuFaixaSalarial)
    ImprimirFaixaSalarial();
  if (ATipo > 17 && !FImprimiuCustos)
    ImprimirCustos();
}

// Asks AValor by calendar month but fills by column: for November to February it asks for 11, 12,
// 1 and 2, writes C2 to C5 and returns them in positions 0 to 3. Positions past the period stay 0.
kvrCatalogo::TFiguras TkvrIndicadores::PreencherMeses(
    const std::function<double(int AMes)>& AValor,
    const std::function<std::string(double AValor)>& ATexto,
    const std::function<std::string(double AValor)>& ASimples) {
  nrw::TnpqPowerParam& params = GetParams();
  // All the plain values are emptied, not just the period's, so a short period leaves nothing from
  // the previous row.
  FValoresSimples.fill(std::string());
  kvrCatalogo::TFiguras figuras{};
  const int meses =
      std::min(kvrPeriodo::MesesDoPeriodo(ADataInicial, ADataFinal), kvrPeriodo::kMaximoDeMeses);
  for (int k = 0; k < meses; ++k) {
    // C1 holds the title, so the first month goes to C2 and a twelfth to C13.
    const std::string coluna = "C" + std::to_string(k + 2);
    params.SetValues(coluna, "");
    const double valor = AValor(nrw::MonthOf(kvrPeriodo::InicioDoMes(ADataInicial, k)));
    params.SetValues(coluna, ATexto(valor));
    FValoresSimples[k] = ASimples(valor);
    figuras[static_cast<size_t>(k)] = valor;
  }
  return figuras;
}

void TkvrIndicadores::ImprimirLinhaPrincipal(int ATipo,
                                             const std::function<double(int AMes)>& AValor,
                                             const char* ALinha) {
  nrw::TnpqPowerParam& params = GetParams();
  DefinirTitulo(ATipo);
  // PreencherMeses writes only the period's columns; the others are blanked here.
  for (int coluna = 2; coluna <= 13; ++coluna)
    params.SetValues("C" + std::to_string(coluna), "");
  const auto texto = [&](double valor) { return ValorDoMes(ATipo, valor); };
  const auto simples = [&](double valor) { return ValorSimplesDoMes(ATipo, valor); };
  const kvrCatalogo::TFiguras figuras = PreencherMeses(AValor, texto, simples);
  // Kept before the total is worked out, because ratio lines find their parts in this map by type,
  // both on this row and on later ones of the group.
  if (FCriterio == kCriterioCorrigido)
    FFigurasDoGrupo[ATipo] = figuras;
  // Called under both criteria: with the original figures it only empties the period values, so
  // the line prints none.
  PreencherTotal(ATipo, figuras, texto, simples);
  ImprimirLinha(11, ALinha, 0, ATipo);
}
