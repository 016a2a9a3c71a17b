// TkvrIndicadores: the report "Indicadores Econômicos e Sociais". One object carries the
// whole state of one run: statement texts, cached field positions, the period, the grouping
// level, the criterion of the figures and the work tables. Its methods live in form/ (form
// adjustments and validation), statements/ (statement texts), aggregation/ (work tables and
// aggregation steps) and printing/ (run driver, titles, page heading, breakdown rows).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nrw/BaseDll.h"
#include "nrw/ClientDataSet.h"
#include "nrw/Connection.h"
#include "nrw/DateTime.h"

namespace agregacao {
struct PosicoesAcumulacao;
}  // namespace agregacao

// Values of the item pCriterio: the corrected figures, or those of earlier versions.
inline constexpr int kCriterioCorrigido = 1;
inline constexpr int kCriterioOriginal = 2;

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

  // Work tables and aggregation.
  void CriarTabela(std::unique_ptr<nrw::TnClientDataSet>& ATabela, const std::string& AIndice,
                   int AEstrutura);
  bool ProximoMudouQuebra(nrw::TnClientDataSet& ATabela);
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

 private:
  friend struct TkvrIndicadoresTestPeer;

  // Statement texts.
  std::string FSQLQuebra;
  std::string FSQLADM, FSQLDEM, FSQLFUNCPRIM, FSQLFUNULT, FSQLSEXO, FSQLIdade, FSQLSalarios,
      FSQLFerias, FSQLAfastamento, FSQLFaixaSalarial, FSQLHoraFaltas, FSQLHoraExtras,
      FSQLEventoCustos, FSQLSocios;
  // With the corrected figures and a period: the costs statement of each month of the
  // period, in month order, FSQLEventoCustos with that month's competence restriction.
  std::vector<std::string> FSQLEventoCustosMeses;
  // The corrected figures' own: the transfers received and ceded (levels 2 and 3), and the
  // minimum wages of the salary bands. Empty where the run does not execute them.
  std::string FSQLTransfRecebidas, FSQLTransfCedidas, FSQLSalarioMinimo;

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
  // Fills C2 onward, one column per month of the period, with the printed text of each
  // month's value, and FValoresSimples with its plain text.
  void PreencherMeses(const std::function<double(int AMes)>& AValor,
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
  // ALinha: "grupo", "total", "indicador" or "detalhe"; ANivel 1-3 for group lines;
  // ATipo the indicator type of a row.
  void ImprimirLinha(int ASection, const char* ALinha, int ANivel, int ATipo);
  std::string CabecalhoEmpresa() const;
};
