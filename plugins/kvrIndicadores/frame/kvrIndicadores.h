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
  void DoParamChange(void* Sender, nrw::TnpqParamItem* _AParam) override;
  void DoParamEnter(void* Sender, nrw::TnpqParamItem* _AParam) override;
  void DoParamExit(void* Sender, nrw::TnpqParamItem* _AParam) override;
  void DepoisConfigurar(nrw::TnWinControl* _AParent) override;

  // Parameter form.
  void ConfigurarFaixa(const std::string& _ACaption, const std::string& _AItemInicial,
                       const std::string& _AItemFinal);

  // Statement texts of a run.
  void MontarSQLs(const std::string& _ACodigoEmpresa, const std::string& _ACodigoEstab,
                  const std::string& _AClassifOrgan, nrw::TDateTime _ADataInicial,
                  nrw::TDateTime _ADataFinal);
  // Announces to the host the statements of the run, in the order they are executed.
  void AnunciarConsultas();

  // Work tables and aggregation.
  void CriarTabela(std::unique_ptr<nrw::TnClientDataSet>& _ATabela, const std::string& _AIndice,
                   int _AEstrutura);
  bool ProximoMudouQuebra(nrw::TnClientDataSet& _ATabela);
  void ProcessarIndicador(int _ATipo);
  void AcumularIndicador(nrw::TnClientDataSet& _AScratch, const nrw::TnQuery& _AResult,
                         const agregacao::PosicoesAcumulacao& _APosicoes, int _ATipo, int _AMes,
                         double _AValor);
  void ProcessarSexo(int _ATipo);
  void ProcessarFaixas(std::unique_ptr<nrw::TnClientDataSet>& _ATabela, int _ATipo);
  void ProcessarCustos(const std::string& _ASQL, int _ATipo);

  // Output.
  void DefinirTitulo(int _ATipo);
  std::string ValorDoMes(int _ATipo, double _AValor) const;
  // The same value as plain text for machines: '.' as decimal point, no grouping, decimal
  // hours for the hours types; empty where ValorDoMes leaves the column blank.
  std::string ValorSimplesDoMes(int _ATipo, double _AValor) const;
  void DoCabecalhoSection(void* Sender, int _ASection);
  void ImprimirCabecalho();
  void ImprimirSexo();
  void ImprimirFaixaEtaria();
  void ImprimirFaixaSalarial();
  void ImprimirCustos();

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

  // State of the print pass, shared by the driver and the breakdown printers.
  int FGrupoEmpresa = 0;
  int FGrupoEstab = 0;
  std::string FGrupoClassifOrgan;
  bool FNovoGrupo = true;
  bool FImprimiuSexo = false, FImprimiuFaixaEtaria = false, FImprimiuFaixaSalarial = false,
       FImprimiuCustos = false;
  int FQuebraPagina = 0;
  nrw::TnQueryPtr FListaQuebra;
  // Names of the group being printed, from its row of the grouping list.
  std::string FNomeEmpresa, FNomeEstab, FDescrOrgan;
  // Plain text of each month column of the line being filled (see ValorSimplesDoMes).
  std::array<std::string, 12> FValoresSimples;

  // Steps of the print pass.
  void LerParametros(std::string& _ACodigoEmpresa, std::string& _ACodigoEstab,
                     std::string& _AClassifOrgan);
  void Agregar();
  void LocalizarColunas();
  void AbrirGrupo();
  // `_ANovaPagina`: a group of the page-break level ends here.
  void FecharGrupo(bool _ANovaPagina);
  void ImprimirDetalhamentosDevidos(int _ATipo);
  // Fills C2 onward, one column per month of the period, with the printed text of each
  // month's value, and FValoresSimples with its plain text.
  void PreencherMeses(const std::function<double(int _AMes)>& _AValor,
                      const std::function<std::string(double _AValor)>& _ATexto,
                      const std::function<std::string(double _AValor)>& _ASimples);
  using TRotulo = std::function<std::string(const nrw::TnField& _ACampo)>;
  void ImprimirDetalhamento(nrw::TnClientDataSet* _ATabela, const std::string& _ACampoRotulo,
                            const TRotulo& _ARotulo, const char* _AMascara,
                            const char* _AMascaraSimples, bool& _AImprimiu);

  // Named values (nrw...) that tell a renderer what the run and each printed line are, so
  // that none has to read display text. The run's are set once, before anything prints.
  void DefinirValoresDaExecucao(const std::string& _ACodigoEmpresa,
                                const std::string& _ACodigoEstab,
                                const std::string& _AClassifOrgan);
  // Prints one report line (an opening or closing line in section 10, an indicator or
  // breakdown row in section 11) with the values that describe it; they are cleared again
  // once it has printed, so headings, rules and the next line never carry them.
  // _ALinha: "grupo", "total", "indicador" or "detalhe"; _ANivel 1-3 for group lines;
  // _ATipo the indicator type of a row.
  void ImprimirLinha(int _ASection, const char* _ALinha, int _ANivel, int _ATipo);
  std::string CabecalhoEmpresa() const;
};
