// The demo payroll's fixed catalogues: payroll events (code, description, structure code,
// procedure code), contract types, leave situations, and the codes of location rows and
// holiday receipts. docs/schema.md explains every code the report relies on.
#pragma once

#include <span>
#include <string_view>

namespace payroll {

// Payroll events used by the generator.
namespace event {
inline constexpr int kSalario = 5002;       // contractual salary (days worked)
inline constexpr int kBolsaEstagio = 5004;  // intern's grant
inline constexpr int kProLabore = 5005;     // partners' remuneration, procedure 4
inline constexpr int kAdicionalNoturno = 5010;
inline constexpr int kGratificacao = 5011;
inline constexpr int kInsalubridade = 5012;
inline constexpr int kSalarioMinimo = 5015;  // minimum wage of the competence (informative)
inline constexpr int kLiquido = 5020;
inline constexpr int kTotalProventos = 5021;
inline constexpr int kTotalVantagens = 5022;
inline constexpr int kTotalDescontos = 5023;
inline constexpr int kHoraExtra50 = 5030;
inline constexpr int kHoraExtra100 = 5031;
inline constexpr int kHoraExtraNoturna50 = 5032;
inline constexpr int kHoraExtraNoturna100 = 5033;
inline constexpr int kSalarioFamilia = 5040;  // procedure 18
inline constexpr int kFaltasHoras = 5050;
inline constexpr int kAtrasos = 5051;
inline constexpr int kFaltasDias = 5052;
inline constexpr int kDsrFaltas = 5053;
inline constexpr int kSaidaAntecipada = 5054;
inline constexpr int kValeTransporte = 5060;
inline constexpr int kPlanoSaude = 5061;
inline constexpr int kValeRefeicao = 5062;
inline constexpr int kInss = 5070;
inline constexpr int kInssFerias = 5071;
inline constexpr int kInssProLabore = 5073;
inline constexpr int kInssEmpresa = 5074;
inline constexpr int kIrrf = 5080;
inline constexpr int kIrrfFerias = 5081;
inline constexpr int kIrrfProLabore = 5083;
inline constexpr int kFgts = 5090;  // procedure 82
inline constexpr int kPis = 5095;   // procedure 83
inline constexpr int kFerias = 5101;
inline constexpr int kTercoFerias = 5102;
inline constexpr int kAbonoPecuniario = 5103;
inline constexpr int kTercoAbono = 5104;
inline constexpr int kMediaHorasExtrasFerias = 5105;
inline constexpr int kTotalBrutoFerias = 5107;  // structure 97.07.01
inline constexpr int kLiquidoFerias = 5108;     // structure 97.07.02
}  // namespace event

struct EventDefinition {
  int code;
  std::string_view description;
  std::string_view structure;
  int procedure;
};
std::span<const EventDefinition> Events();

namespace contract {
inline constexpr int kIndeterminado = 1;
inline constexpr int kExperiencia = 2;
inline constexpr int kDeterminado = 3;
inline constexpr int kAprendiz = 4;
inline constexpr int kEstagio = 5;
inline constexpr int kSocio = 6;
}  // namespace contract

struct ContractTypeDefinition {
  int code;
  std::string_view description;
  int constaCaged;
};
std::span<const ContractTypeDefinition> ContractTypes();

namespace situation {
inline constexpr int kDoenca = 1;
inline constexpr int kAcidenteTrabalho = 2;
inline constexpr int kMaternidade = 3;
inline constexpr int kPaternidade = 4;
inline constexpr int kNaoRemunerada = 5;
inline constexpr int kAvisoPrevio = 6;  // TipoSit '99': informative, not a leave
}  // namespace situation

struct SituationDefinition {
  int code;
  std::string_view description;
  std::string_view type;
};
std::span<const SituationDefinition> Situations();

// FuncLocal.TipoTransf
namespace transfer {
inline constexpr int kEstabelecimento = 1;  // admission, or a move to another establishment
inline constexpr int kUnidade = 2;          // a move to another unit of the same establishment
}  // namespace transfer

// ReciboFerias.TipoRecibo
namespace receipt {
inline constexpr int kIndividuais = 1;
inline constexpr int kColetivas = 2;
inline constexpr int kCancelado = 3;  // superseded by a receipt with a later start
}  // namespace receipt

// Funcionario.Sexo: 1 male, 2 female; 0 or NULL not informed.
namespace sex {
inline constexpr int kMasculino = 1;
inline constexpr int kFeminino = 2;
inline constexpr int kNaoInformado = 0;
}  // namespace sex

}  // namespace payroll
