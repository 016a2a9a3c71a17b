// ProcessarIndicador: the monthly accumulation of an indicator without breakdown. It runs the
// type's statement, sums its rows per group, type and calendar month in a scratch month-row
// table (AcumularIndicador), and appends one cdsPrincipal record per group and type with the
// sums in the month columns. Types 7 and 20 also write the derived types 8 and 19.
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"

namespace {

// What one indicator type reads from its statement.
struct LeituraDoTipo {
  const char* data;         // column whose calendar month places the value
  const char* valor;        // column accumulated under the type
  int tipoDerivado = 0;     // 8 for type 7, 19 for type 20
  bool passaPData = false;  // types 1 and 4
};

}  // namespace

void TkvrIndicadores::ProcessarIndicador(int _ATipo) {
  const std::string* sql = nullptr;
  LeituraDoTipo leitura{};
  switch (_ATipo) {
    case 1:
      sql = &FSQLFUNCPRIM;
      leitura = {"DataAdm", "Valor", 0, true};
      break;
    case 2:
      sql = &FSQLADM;
      leitura = {"DataAdm", "Valor"};
      break;
    case 3:
      sql = &FSQLDEM;
      leitura = {"DataDem", "Valor"};
      break;
    case 4:
      sql = &FSQLFUNULT;
      leitura = {"DataAdm", "Valor", 0, true};
      break;
    case 7:
      sql = &FSQLSalarios;
      leitura = {"Compet", "Valor", 8};
      break;
    case 10:
      sql = &FSQLHoraFaltas;
      leitura = {"Compet", "Horas"};
      break;
    case 11:
      sql = &FSQLHoraFaltas;
      leitura = {"Compet", "Valor"};
      break;
    case 12:
      sql = &FSQLFerias;
      leitura = {"DataInicialFerias", "Valor"};
      break;
    case 13:
      sql = &FSQLFerias;
      leitura = {"DataInicialFerias", "CountFunc"};
      break;
    case 14:
    case 15:
      sql = &FSQLAfastamento;
      leitura = {"DataAfast", "CountFunc"};
      break;
    case 16:
      sql = &FSQLHoraExtras;
      leitura = {"Compet", "Horas"};
      break;
    case 17:
      sql = &FSQLHoraExtras;
      leitura = {"Compet", "Valor"};
      break;
    case 20:
      sql = &FSQLSocios;
      leitura = {"Compet", "Valor", 19};
      break;
    default:
      throw nrw::Exception("Indicador " + std::to_string(_ATipo) + " não tem consulta própria.");
  }
  if (!cdsPrincipal)
    throw nrw::Exception("A tabela principal não foi criada.");

  nrw::TnQueryPtr resultado;
  if (leitura.passaPData) {
    const nrw::TDateTime pData =
        _ATipo == 1 ? nrw::StartOfTheMonth(ADataInicial) : nrw::EndOfTheMonth(ADataInicial);
    resultado = nrw::ExecutarSQL(*sql, {nrw::Variant::FromDateTime(pData)}, true, true);
  } else {
    resultado = nrw::ExecutarSQL(*sql, true, false);
  }

  std::unique_ptr<nrw::TnClientDataSet> rascunho;
  CriarTabela(rascunho, ";Tipo;Mes", 2);
  rascunho->CreateDataSet();
  const agregacao::PosicoesLinhasMes linhas =
      agregacao::LocalizarLinhasMes(*rascunho, FQuebra, nullptr);
  GuardarPosicoesRascunho(linhas);

  if (!resultado->Eof()) {
    const agregacao::PosicoesChave chave = agregacao::LocalizarChave(*resultado, FQuebra);
    GuardarPosicoesResultado(chave);
    const int ixData = resultado->FieldIndex(leitura.data);
    const int ixValorDoTipo = resultado->FieldIndex(leitura.valor);
    const int ixFuncs = leitura.tipoDerivado != 0 ? resultado->FieldIndex("Funcs") : -1;
    if (std::string_view(leitura.data) == "Compet")
      ixDCompet = ixData;
    else if (std::string_view(leitura.data) == "DataAdm")
      ixDDataAdm = ixData;
    if (std::string_view(leitura.valor) == "Valor")
      ixDValor = ixValorDoTipo;

    for (; !resultado->Eof(); resultado->Next()) {
      AMes = nrw::MonthOf(resultado->AsDateTime(ixData));
      const double valor = resultado->AsFloat(ixValorDoTipo);
      AcumularIndicador(*rascunho, *resultado, _ATipo, AMes, valor);
      if (leitura.tipoDerivado == 8) {
        const double funcs = static_cast<double>(resultado->AsInteger(ixFuncs));
        AcumularIndicador(*rascunho, *resultado, 8, AMes, valor / funcs);
      } else if (leitura.tipoDerivado == 19) {
        const double funcs = static_cast<double>(resultado->AsInteger(ixFuncs));
        AcumularIndicador(*rascunho, *resultado, 19, AMes, funcs);
      }
    }
  }

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*cdsPrincipal, FQuebra, nullptr);
  ixPCodigoEmpresa = colunas.chave.empresa;
  ixPCodigoEstab = colunas.chave.estab;
  ixPClassifOrgan = colunas.chave.classif;
  ixPTipo = colunas.tipo;
  int* const ixMeses[] = {&ixJan, &ixFev, &ixMar, &ixAbr, &ixMai, &ixJun,
                          &ixJul, &ixAgo, &ixSet, &ixOut, &ixNov, &ixDez};
  for (size_t i = 0; i < colunas.meses.size(); ++i)
    *ixMeses[i] = colunas.meses[i];

  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *cdsPrincipal, colunas);
  cdsPrincipal->First();
}

void TkvrIndicadores::AcumularIndicador(nrw::TnClientDataSet& _AScratch,
                                        const nrw::TnQuery& _AResult, int _ATipo, int _AMes,
                                        double _AValor) {
  agregacao::PosicoesChave chaveD, chaveI;
  if (FQuebra >= 1 && FQuebra <= 3) {
    chaveD = {FQuebra, ixDCodigoEmpresa, ixDCodigoestab, ixDClassifOrgan};
    chaveI = {FQuebra, ixICodigoEmpresa, ixICodigoEstab, ixIClassifOrgan};
  }
  // One key list and one position list for every row of a run: only their values change.
  static thread_local std::vector<nrw::Variant> chave;
  static thread_local std::vector<int> posicoes;
  chave.clear();
  agregacao::AcrescentarChave(chave, _AResult, chaveD);
  chave.emplace_back(_ATipo);
  chave.emplace_back(_AMes);
  posicoes.clear();
  if (chaveI.quebra != 0)
    posicoes.push_back(chaveI.empresa);
  if (chaveI.TemEstab())
    posicoes.push_back(chaveI.estab);
  if (chaveI.TemClassif())
    posicoes.push_back(chaveI.classif);
  posicoes.push_back(ixITipo);
  posicoes.push_back(ixIMes);
  agregacao::SomarNaLinha(_AScratch, chave, posicoes, ixIValor, _AValor);
}
