// ProcessarSexo: the headcount by sex (type 5). It sums the rows of FSQLSEXO per group, type,
// sex and calendar month in a scratch month-row table, then builds cdsSexo with one record
// per group and sex (lower sex code first), which the sex breakdown prints.
#include <vector>

#include "aggregation/CopiarMesesParaColunas.h"
#include "aggregation/SomarNaLinha.h"
#include "frame/kvrIndicadores.h"
#include "nrw/DataHelpers.h"

void TkvrIndicadores::ProcessarSexo(int _ATipo) {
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
  GuardarPosicoesRascunho(linhas);
  ixISexo = linhas.extra;

  if (!resultado->Eof()) {
    const agregacao::PosicoesChave chaveD = agregacao::LocalizarChave(*resultado, FQuebra);
    GuardarPosicoesResultado(chaveD);
    ixDCompet = resultado->FieldIndex("Compet");
    ixDSexo = resultado->FieldIndex("Sexo");
    ixDValor = resultado->FieldIndex("Valor");

    const std::vector<int> posicoesIndice =
        agregacao::PosicoesDoIndice(linhas.chave, {ixITipo, ixISexo, ixIMes});

    std::vector<nrw::Variant> chave;
    chave.reserve(posicoesIndice.size());
    for (; !resultado->Eof(); resultado->Next()) {
      AMes = nrw::MonthOf(resultado->AsDateTime(ixDCompet));
      // Through the variant, so that a code stored as text that is not a whole number fails.
      ASexo = static_cast<int>(resultado->AsVariant(ixDSexo).AsInteger());
      const double valor = resultado->AsFloat(ixDValor);

      chave.clear();
      agregacao::AcrescentarChave(chave, *resultado, chaveD);
      chave.emplace_back(_ATipo);
      chave.emplace_back(ASexo);
      chave.emplace_back(AMes);

      agregacao::SomarNaLinha(*rascunho, chave, posicoesIndice, ixIValor, valor);
    }
  }

  const agregacao::PosicoesColunasMes colunas =
      agregacao::LocalizarColunasMes(*cdsSexo, FQuebra, "Sexo");
  agregacao::CopiarMesesParaColunas(*rascunho, linhas, *cdsSexo, colunas);
  cdsSexo->First();
}
