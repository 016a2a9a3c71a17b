// ProcessarFaixas: the headcount by age band (type 6, FSQLIdade into cdsFaixasid) and by
// salary band (type 9, FSQLFaixaSalarial into cdsFaixasSal). Every result row (one employee
// in one competence) is placed in the first band of its kind that holds it, or in no band
// (the empty key), counted per group, band and calendar month in a scratch month-row table,
// and copied into one band-table row per group and band key.
#include <string>
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/LimitesFaixas.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Locale.h"
#include "statements/Statements.h"

namespace {

// The minimum wage of a company in a competence, 0 when there is none.
double BuscarValorEvento(int AEmpresa, nrw::TDateTime ACompet) {
  const std::string sql = kvrSQL::SQLValorEvento();
  nrw::TnQueryPtr resultado = nrw::ExecutarSQL(
      sql, {nrw::Variant::FromDateTime(ACompet), nrw::Variant(AEmpresa)}, true, true);
  const double valor =
      resultado->Eof() ? 0.0 : resultado->AsFloat(resultado->FieldIndex("ValorEvento"));
  nrw::DestruirSQL(resultado);
  return valor;
}

}  // namespace

void TkvrIndicadores::ProcessarFaixas(std::unique_ptr<nrw::TnClientDataSet>& ATabela, int ATipo) {
  const bool porIdade = ATipo == 6;
  nrw::TnQueryPtr resultado =
      nrw::ExecutarSQL(porIdade ? FSQLIdade : FSQLFaixaSalarial, true, false);

  std::unique_ptr<nrw::TnClientDataSet> rascunho;
  CriarTabela(rascunho, ";Faixa;Mes;Tipo", 4);
  rascunho->CreateDataSet();
  CriarTabela(ATabela, ";Faixa;Tipo", 3);
  ATabela->CreateDataSet();

  const agregacao::PosicoesLinhasMes linhas =
      agregacao::LocalizarLinhasMes(*rascunho, FQuebra, "Faixa");

  if (!resultado->Eof()) {
    const agregacao::PosicoesChave chaveD = agregacao::LocalizarChave(*resultado, FQuebra);
    const int ixCompet = resultado->FieldIndex("Compet");
    const int ixDataNasc = porIdade ? resultado->FieldIndex("DataNasc") : -1;
    // A salary row is one employee in one competence. An age row is, with the corrected
    // figures, Valor employees who share an admission and a birth date; the original figures
    // count it as one.
    const bool contaValor = !porIdade || FCriterio != kCriterioOriginal;
    const int ixValor = contaValor ? resultado->FieldIndex("Valor") : -1;

    agregacao::LimitesFaixas faixas(porIdade ? "pFaixaId" : "pFaixaSal",
                                    [this](std::string_view nome) { return RepParam(nome); });
    const nrw::TDateTime emissao = porIdade ? nrw::StrToDateDef(RepParam("pDataEmissao"), 0) : 0;
    const std::string semFaixa;
    bool referenciaLida = false;
    double referencia = 0;

    // The scratch index: key fields, Faixa, Mes, Tipo.
    const std::vector<int> posicoesIndice =
        agregacao::PosicoesDoIndice(linhas.chave, {linhas.extra, linhas.mes, linhas.tipo});
    std::vector<nrw::Variant> chave;
    chave.reserve(posicoesIndice.size());

    for (; !resultado->Eof(); resultado->Next()) {
      const nrw::TDateTime compet = resultado->AsDateTime(ixCompet);
      const int mes = nrw::MonthOf(compet);

      int faixa = -1;
      if (porIdade) {
        const int idade = nrw::TimeStampDiff(nrw::TnSQLTimeStampInterval::Year,
                                             resultado->AsDateTime(ixDataNasc), emissao);
        faixa = faixas.ClassificarIdade(idade);
      } else {
        if (!referenciaLida) {
          const int empresa =
              chaveD.quebra != 0 ? static_cast<int>(resultado->AsInteger(chaveD.empresa)) : 0;
          referencia = BuscarValorEvento(empresa, compet);
          referenciaLida = true;
        }
        // Without a minimum wage the ratio means nothing: such rows are counted in no band.
        if (referencia != 0)
          faixa = faixas.Classificar(resultado->AsFloat(ixValor) / referencia);
      }

      chave.clear();
      agregacao::AcrescentarChave(chave, *resultado, chaveD);
      chave.emplace_back(faixa >= 0 ? faixas.Chave(faixa) : semFaixa);
      chave.emplace_back(mes);
      chave.emplace_back(ATipo);
      agregacao::SomarNaLinha(*rascunho, chave, posicoesIndice, linhas.valor,
                              porIdade && contaValor ? resultado->AsFloat(ixValor) : 1.0);
    }
  }

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*ATabela, FQuebra, "Faixa");
  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *ATabela, colunas);
  ATabela->First();
}
