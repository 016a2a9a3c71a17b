// TkvrIndicadores: the report "Indicadores Econômicos e Sociais". One object carries the
// whole state of one run: statement texts, cached field positions, the period, the grouping
// level and the work tables. Its methods live in parameters/ (form adjustments and
// validation), queries/ (statement texts), aggregation/ (work tables and aggregation steps)
// and output/ (run driver, titles, page heading, breakdown rows).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "nrw/BaseDll.h"
#include "nrw/ClientDataSet.h"
#include "nrw/Connection.h"
#include "nrw/DateTime.h"

namespace agregacao {
struct PosicoesChave;
struct PosicoesLinhasMes;
}  // namespace agregacao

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
  void AcumularIndicador(nrw::TnClientDataSet& _AScratch, const nrw::TnQuery& _AResult, int _ATipo,
                         int _AMes, double _AValor);
  void ProcessarSexo(int _ATipo);
  void ProcessarFaixas(std::unique_ptr<nrw::TnClientDataSet>& _ATabela, int _ATipo);
  void ProcessarCustos(const std::string& _ASQL, int _ATipo);

  // Output.
  void DefinirTitulo(int _ATipo);
  std::string ValorDoMes(int _ATipo, double _AValor) const;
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

  // Cached field positions: P cdsPrincipal, I scratch table, Q grouping list, F band table,
  // S cdsSexo, D statement result; ixJan..ixDez the month columns of the table being filled.
  int ixPCodigoEmpresa = 0, ixPCodigoEstab = 0, ixPClassifOrgan = 0, ixPTipo = 0;
  int ixICodigoEmpresa = 0, ixICodigoEstab = 0, ixIClassifOrgan = 0, ixITipo = 0, ixIMes = 0,
      ixIValor = 0, ixISexo = 0, ixIDesc = 0, ixIFaixa = 0;
  int ixQCodigoEmpresa = 0, ixQCodigoEstab = 0, ixQClassifOrgan = 0, ixQNomeEmpresa = 0,
      ixQNomeEstab = 0, ixQDescrOrgan = 0;
  int ixFCodigoEmpresa = 0, ixFCodigoEstab = 0, ixFClassifOrgan = 0, ixFFaixas = 0;
  int ixSSexo = 0;
  int ixFTipo = 0;
  int ixDCodigoEmpresa = 0, ixDCodigoestab = 0, ixDClassifOrgan = 0, ixDValor = 0, ixDCompet = 0,
      ixDDataAdm = 0, ixDSexo = 0, ixDDataNasc = 0;
  int ixJan = 0, ixFev = 0, ixMar = 0, ixAbr = 0, ixMai = 0, ixJun = 0, ixJul = 0, ixAgo = 0,
      ixSet = 0, ixOut = 0, ixNov = 0, ixDez = 0;

  int FQuebra = 0;
  int AMes = 0;
  int ASexo = 0;
  nrw::TDateTime ADataAux = 0;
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
  int FColuna = 0;
  int FQuebraPagina = 0;
  nrw::TnQueryPtr FListaQuebra;
  // Names of the group being printed, from its row of the grouping list.
  std::string FNomeEmpresa, FNomeEstab, FDescrOrgan;

  // Keep the positions of an aggregation step's scratch table and statement result in the
  // ixI... and ixD... fields.
  void GuardarPosicoesRascunho(const agregacao::PosicoesLinhasMes& _APosicoes);
  void GuardarPosicoesResultado(const agregacao::PosicoesChave& _APosicoes);

  // Steps of the print pass.
  void LerParametros(std::string& _ACodigoEmpresa, std::string& _ACodigoEstab,
                     std::string& _AClassifOrgan);
  void Agregar();
  void LocalizarColunas();
  void AbrirGrupo();
  void FecharGrupo();
  void ImprimirDetalhamentosDevidos(int _ATipo);
  void PreencherMeses(const std::function<std::string(int _AMes)>& _ATexto);
  void ImprimirDetalhamento(nrw::TnClientDataSet* _ATabela, const std::string& _ACampoRotulo,
                            std::string (*_ARotulo)(const nrw::TnField& _ACampo),
                            const char* _AMascara, bool& _AImprimiu);
  std::string CabecalhoEmpresa() const;
};
