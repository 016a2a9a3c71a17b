// TkvrIndicadores: the report "Indicadores Econômicos e Sociais". One object carries the
// whole state of one run: statement texts, cached field positions, the period, the grouping
// level, the criterion of the figures and the work tables. Its methods live in form/ (form
// adjustments and validation), statements/ (statement texts), aggregation/ (work tables and
// aggregation steps) and printing/ (run driver, titles, page heading, breakdown rows).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "nrw/BaseDll.h"
#include "nrw/ClientDataSet.h"
#include "nrw/Connection.h"
#include "nrw/DateTime.h"
#include "printing/CatalogoDeLinhas.h"

namespace agregacao {
struct PosicoesAcumulacao;
}  // namespace agregacao
namespace kvrSubtotais {
struct TSubtotal;
}  // namespace kvrSubtotais

// Values of the item pCriterio: the corrected figures, or those of earlier versions.
inline constexpr int kCriterioCorrigido = 1;
inline constexpr int kCriterioOriginal = 2;
// The item that turns the corrected figures' subtotals off with the value 2 (Não).
inline constexpr const char* kItemSubtotais = "pSubtotais";
inline constexpr int kSubtotaisNao = 2;

class TkvrIndicadores : public nrw::TnrwBaseDll {
 public:
  explicit TkvrIndicadores(nrw::TnrwReport& AReport);
  ~TkvrIndicadores() override;

  static const nrw::TnrwBaseDllClass ClassInfo;

  std::string Versao() override;
  void ImprimirInterno() override;
  void DoParamChange(void* Sender, nrw::TnpqParamItem* AParam) override;
  void DoParamEnter(void* Sender, nrw::TnpqParamItem* AParam) override;
  void DoParamExit(void* Sender, nrw::TnpqParamItem* AParam) override;
  void DepoisConfigurar(nrw::TnWinControl* AParent) override;

  // Parameter form.
  void ConfigurarFaixa(const std::string& ACaption, const std::string& AItemInicial,
                       const std::string& AItemFinal);

  // Statement texts of a run.
  void MontarSQLs(const std::string& ACodigoEmpresa, const std::string& ACodigoEstab,
                  const std::string& AClassifOrgan, nrw::TDateTime ADataInicial,
                  nrw::TDateTime ADataFinal);
  // Announces to the host the statements of the run, in the order they are executed.
  void AnunciarConsultas();
  // The texts a statement runs as: its months (see FSQLSalariosMeses) when it has them,
  // else its whole period's text alone.
  static std::span<const std::string> Execucoes(const std::string& ASQL,
                                                const std::vector<std::string>& AMeses);

  // Work tables and aggregation.
  void CriarTabela(std::unique_ptr<nrw::TnClientDataSet>& ATabela, const std::string& AIndice,
                   int AEstrutura);
  bool ProximoMudouQuebra(nrw::TnClientDataSet& ATabela);
  // The same for a table keyed at level `ANivel` (a subtotal's; 0: no key, never a change).
  bool ProximoMudouQuebra(nrw::TnClientDataSet& ATabela, int ANivel);
  void ProcessarIndicador(int ATipo);
  // The corrected figures' headcounts: types 1 and 4 into cdsPrincipal, the sex rows (type 5)
  // into cdsSexo and the age bands (type 6) into cdsFaixasid, from one execution of the
  // headcount statement at each month's close.
  void ProcessarQuadro();
  void AcumularIndicador(nrw::TnClientDataSet& AScratch, const nrw::TnQuery& AResult,
                         const agregacao::PosicoesAcumulacao& APosicoes, int ATipo, int AMes,
                         double AValor);
  void ProcessarSexo(int ATipo);
  void ProcessarFaixas(std::unique_ptr<nrw::TnClientDataSet>& ATabela, int ATipo);
  void ProcessarCustos(const std::string& ASQL, int ATipo);
  // The corrected figures: FMesesComFolha from FSQLMesesComFolha.
  void LerMesesComFolha();

  // Output.
  void DefinirTitulo(int ATipo);
  std::string ValorDoMes(int ATipo, double AValor) const;
  // The same value as plain text for machines: '.' as decimal point, no grouping, decimal
  // hours for the hours types; empty where ValorDoMes leaves the column blank.
  std::string ValorSimplesDoMes(int ATipo, double AValor) const;
  void DoCabecalhoSection(void* Sender, int ASection);
  void ImprimirCabecalho();
  void ImprimirSexo();
  void ImprimirFaixaEtaria();
  void ImprimirFaixaSalarial();
  void ImprimirCustos();
  void ImprimirTransferencias();
  void ImprimirRotatividade();

 private:
  friend struct TkvrIndicadoresTestPeer;

  // Statement texts.
  std::string FSQLQuebra;
  std::string FSQLADM, FSQLDEM, FSQLFUNCPRIM, FSQLFUNULT, FSQLSEXO, FSQLIdade, FSQLSalarios,
      FSQLFerias, FSQLAfastamento, FSQLFaixaSalarial, FSQLHoraFaltas, FSQLHoraExtras,
      FSQLEventoCustos, FSQLSocios;
  // With the corrected figures and a period, the statements over the calculation events
  // run month by month: the text of each month of the period, in month order, is the whole
  // period's with that month's competence restriction. Empty otherwise, where the whole
  // period's text runs.
  std::vector<std::string> FSQLSalariosMeses, FSQLFaixaSalarialMeses, FSQLHoraFaltasMeses,
      FSQLHoraExtrasMeses, FSQLEventoCustosMeses, FSQLSociosMeses;
  // The corrected figures' own: the transfers received and ceded (levels 2 and 3), and the
  // minimum wages of the salary bands. Empty where the run does not execute them.
  std::string FSQLTransfRecebidas, FSQLTransfCedidas, FSQLSalarioMinimo;
  // The corrected figures' competences with a payroll calculated, of every company.
  std::string FSQLMesesComFolha;

  // Cached field positions: P cdsPrincipal, Q grouping list; ixJan..ixDez the month columns
  // of cdsPrincipal.
  int ixPCodigoEmpresa = 0, ixPCodigoEstab = 0, ixPClassifOrgan = 0, ixPTipo = 0;
  int ixQCodigoEmpresa = 0, ixQCodigoEstab = 0, ixQClassifOrgan = 0, ixQNomeEmpresa = 0,
      ixQNomeEstab = 0, ixQDescrOrgan = 0;
  int ixJan = 0, ixFev = 0, ixMar = 0, ixAbr = 0, ixMai = 0, ixJun = 0, ixJul = 0, ixAgo = 0,
      ixSet = 0, ixOut = 0, ixNov = 0, ixDez = 0;

  int FQuebra = 0;
  // How the figures are computed: kCriterioCorrigido (the default) or kCriterioOriginal.
  int FCriterio = kCriterioCorrigido;
  nrw::TDateTime ADataInicial = 0;
  nrw::TDateTime ADataFinal = 0;

  std::unique_ptr<nrw::TnClientDataSet> cdsPrincipal, cdsFaixasSal, cdsFaixasid, cdsSexo, cdsCustos;
  // The corrected figures' transfer lines (types 21 and 22), month-column rows as those of
  // cdsPrincipal; printed after type 3, so kept apart from the rows printed in type order.
  std::unique_ptr<nrw::TnClientDataSet> cdsTransferencias;
  // The corrected figures' parts (kvrCatalogo: the salaried headcount, the transfers between
  // establishments at level 3), month-column rows as those of cdsPrincipal: what the ratios
  // and the subtotals read beside the printed lines.
  std::unique_ptr<nrw::TnClientDataSet> cdsPartes;
  // The corrected figures: by company, the calendar months (January first) in which it has
  // a payroll calculated.
  std::map<int, std::array<bool, 12>> FMesesComFolha;
  // The corrected figures with 'pSubtotais' 1 (the default): the subtotals and the grand
  // total print.
  bool FComSubtotais = false;
  // The corrected figures' situation kinds (Situacao.TipoSit) of the sick leaves and work
  // accidents (type 14), from 'pSituacoesAuxilio'; every other kind but '99' is type 15.
  std::vector<std::string> FTiposSitAuxilio;

  // State of the print pass, shared by the driver and the breakdown printers.
  int FGrupoEmpresa = 0;
  int FGrupoEstab = 0;
  std::string FGrupoClassifOrgan;
  bool FNovoGrupo = true;
  bool FImprimiuSexo = false, FImprimiuFaixaEtaria = false, FImprimiuFaixaSalarial = false,
       FImprimiuCustos = false, FImprimiuTransferencias = false;
  // With the corrected figures at level 3: the establishment of the group being printed has
  // had its opening line, which its later units do not repeat.
  bool FFilialAberta = false;
  int FQuebraPagina = 0;
  nrw::TnQueryPtr FListaQuebra;
  // Names of the group being printed, from its row of the grouping list.
  std::string FNomeEmpresa, FNomeEstab, FDescrOrgan;
  // Plain text of each month column of the line being filled (see ValorSimplesDoMes).
  std::array<std::string, 12> FValoresSimples;

  // The work tables whose rows print as the lines of one group, and the level of their
  // key: the run's own at FQuebra, or a subtotal's at a coarser level (0: the whole run).
  struct TTabelasImpressas {
    int nivel = 0;
    nrw::TnClientDataSet *principal = nullptr, *transferencias = nullptr, *sexo = nullptr,
                         *faixasid = nullptr, *faixasSal = nullptr, *custos = nullptr,
                         *partes = nullptr;
  };
  TTabelasImpressas FTabelas;
  // What the lines being printed total ("Filial", "Empresa", "Geral"), nullptr for the
  // groups of the run's level.
  const char* FSubtotal = nullptr;
  // The corrected figures' subtotals of each coarser level (0 the whole run, 1 companies, 2
  // establishments), built once the work tables are complete; empty where none prints.
  std::array<std::unique_ptr<kvrSubtotais::TSubtotal>, 3> FSubtotais;
  // The corrected figures: the month figures of the group's lines printed so far and of its
  // parts, by type, one per column of the period; and which months count for its stocks.
  std::map<int, kvrCatalogo::TFiguras> FFigurasDoGrupo;
  kvrCatalogo::TPeriodo FPeriodoDoGrupo;
  bool FImprimiuRotatividade = false;
  // The period column of the line being filled: the printed text, its plain text and its
  // rule (nrwTotal, nrwRegra); all empty with the original figures.
  std::string FTotalTexto, FTotalSimples, FRegraDoTotal;

  // Steps of the print pass.
  void LerParametros(std::string& ACodigoEmpresa, std::string& ACodigoEstab,
                     std::string& AClassifOrgan);
  // cdsPrincipal, and with the corrected figures cdsTransferencias, created empty.
  void CriarTabelasDaExecucao();
  void Agregar();
  void LocalizarColunas();
  void AbrirGrupo();
  // `ANovaPagina`: a group of the page-break level ends here. `AFimDaFilial`,
  // `AFimDaEmpresa`: the group is the last of its establishment, of its company.
  void FecharGrupo(bool ANovaPagina, bool AFimDaFilial, bool AFimDaEmpresa);
  void ImprimirDetalhamentosDevidos(int ATipo);
  // The corrected figures: a group's lines are about to print from FTabelas: forgets the
  // figures of the group before, reads the group's parts and the months of its payroll.
  void IniciarFigurasDoGrupo();
  // One main row of type `ATipo`, its month values from `AValor`, as a line of kind `ALinha`.
  void ImprimirLinhaPrincipal(int ATipo, const std::function<double(int AMes)>& AValor,
                              const char* ALinha);
  // Fills C15, nrwTotal and nrwRegra with the period figure of a line of type `ATipo` whose
  // month figures are `AFiguras` (one per column of the period); `ATexto` writes a figure as
  // the line prints its months. With the original figures it clears them.
  void PreencherTotal(int ATipo, const kvrCatalogo::TFiguras& AFiguras,
                      const std::function<std::string(double AValor)>& ATexto,
                      const std::function<std::string(double AValor)>& ASimples);
  // The corrected figures' rule between the blocks of a group (section 13, as wide as the
  // period column makes the lines); the original figures' section 9.
  void ImprimirRegua();
  // The corrected figures: the subtotal tables, once the work tables are complete.
  void MontarSubtotais();
  // Prints the subtotal of level `ANivel` of the group being closed, if it has one: its lines
  // as the coarser level prints them, from the subtotal's tables. True when it printed.
  bool ImprimirSubtotal(int ANivel);
  // The block "Total Geral" at the end of a run of several companies.
  void ImprimirTotalGeral();
  // Fills C2 onward, one column per month of the period, with the printed text of each
  // month's value, and FValoresSimples with its plain text; gives the values, one per
  // column of the period.
  kvrCatalogo::TFiguras PreencherMeses(const std::function<double(int AMes)>& AValor,
                                       const std::function<std::string(double AValor)>& ATexto,
                                       const std::function<std::string(double AValor)>& ASimples);
  using TRotulo = std::function<std::string(const nrw::TnField& ACampo)>;
  // Prints the group's rows of `ATabela` as lines of kind `ALinha` ("detalhe" for the
  // breakdowns, "indicador" for the transfer lines).
  void ImprimirDetalhamento(nrw::TnClientDataSet* ATabela, const std::string& ACampoRotulo,
                            const TRotulo& ARotulo, const char* AMascara,
                            const char* AMascaraSimples, const char* ALinha, bool& AImprimiu);

  // Named values (nrw...) that tell a renderer what the run and each printed line are, so
  // that none has to read display text. The run's are set once, before anything prints.
  void DefinirValoresDaExecucao(const std::string& ACodigoEmpresa, const std::string& ACodigoEstab,
                                const std::string& AClassifOrgan);
  // Prints one report line (an opening or closing line in section 10, an indicator or
  // breakdown row in section 11) with the values that describe it; they are cleared again
  // once it has printed, so headings, rules and the next line never carry them.
  // ALinha: "grupo", "total", "indicador" or "detalhe", and for a subtotal's rows
  // "subtotal" or "subtotalDetalhe"; ANivel the level of a group line (0: the whole run);
  // ATipo the indicator type of a row. The group's codes and names are those of the level
  // of the lines being printed (FTabelas.nivel).
  void ImprimirLinha(int ASection, const char* ALinha, int ANivel, int ATipo);
  std::string CabecalhoEmpresa() const;
  // The key of the group being printed at the level of FTabelas: the company code, then
  // the establishment code, then the unit classification, as far as the level goes.
  std::vector<nrw::Variant> ChaveDoGrupo() const;
};
