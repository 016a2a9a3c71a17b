// Field positions of an aggregation step, looked up once per table and kept in the report
// object's ixI... (scratch table) and ixD... (statement result) fields.
#include "aggregation/ChaveGrupo.h"
#include "aggregation/CopiarMesesParaColunas.h"
#include "frame/kvrIndicadores.h"

void TkvrIndicadores::GuardarPosicoesRascunho(const agregacao::PosicoesLinhasMes& _APosicoes) {
  ixICodigoEmpresa = _APosicoes.chave.empresa;
  ixICodigoEstab = _APosicoes.chave.estab;
  ixIClassifOrgan = _APosicoes.chave.classif;
  ixITipo = _APosicoes.tipo;
  ixIMes = _APosicoes.mes;
  ixIValor = _APosicoes.valor;
}

void TkvrIndicadores::GuardarPosicoesResultado(const agregacao::PosicoesChave& _APosicoes) {
  ixDCodigoEmpresa = _APosicoes.empresa;
  ixDCodigoestab = _APosicoes.estab;
  ixDClassifOrgan = _APosicoes.classif;
}
