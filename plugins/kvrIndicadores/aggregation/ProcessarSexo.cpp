// ProcessarSexo: the original figures' headcount by sex (type 5). It sums the rows of
// FSQLSEXO per group, type, sex and calendar month in a scratch month-row table, then builds
// cdsSexo with one record per group and sex (lower sex code first), which the sex breakdown
// prints. The corrected figures' sex rows are ProcessarQuadro's.
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"
#include "nrw/Exception.h"

void TkvrIndicadores::ProcessarSexo(int ATipo) {
  if (FCriterio != kCriterioOriginal)
    throw nrw::Exception("Com o critério corrigido as linhas por sexo vêm de ProcessarQuadro.");
  cdsSexo.reset();
  nrw::TnQueryPtr resultado = nrw::ExecutarSQL(FSQLSEXO, false, true);

  std::unique_ptr<nrw::TnClientDataSet> rascunho;
  CriarTabela(rascunho, ";tipo;sexo;mes", 2);
  rascunho->AddField("Sexo", nrw::TFieldType::Integer);
  rascunho->CreateDataSet();
  CriarTabela(cdsSexo, ";Tipo", 1);
  cdsSexo->AddField("Sexo", nrw::TFieldType::Integer);
  cdsSexo->CreateDataSet();

  const agregacao::PosicoesLinhasMes linhas =
      agregacao::LocalizarLinhasMes(*rascunho, FQuebra, "Sexo");

  if (!resultado->Eof()) {
    const agregacao::PosicoesChave chaveD = agregacao::LocalizarChave(*resultado, FQuebra);
    const int ixCompet = resultado->FieldIndex("Compet");
    const int ixSexo = resultado->FieldIndex("Sexo");
    const int ixValor = resultado->FieldIndex("Valor");
    const std::vector<int> posicoesIndice =
        agregacao::PosicoesDoIndice(linhas.chave, {linhas.tipo, linhas.extra, linhas.mes});
    std::vector<nrw::Variant> chave;
    chave.reserve(posicoesIndice.size());
    for (; !resultado->Eof(); resultado->Next()) {
      const int mes = nrw::MonthOf(resultado->AsDateTime(ixCompet));
      // Through the variant, so that a code stored as text that is not a whole number fails.
      const int sexo = static_cast<int>(resultado->AsVariant(ixSexo).AsInteger());
      chave.clear();
      agregacao::AcrescentarChave(chave, *resultado, chaveD);
      chave.emplace_back(ATipo);
      chave.emplace_back(sexo);
      chave.emplace_back(mes);
      agregacao::SomarNaLinha(*rascunho, chave, posicoesIndice, linhas.valor,
                              resultado->AsFloat(ixValor));
    }
  }

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*cdsSexo, FQuebra, "Sexo");
  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *cdsSexo, colunas);
  cdsSexo->First();
}
