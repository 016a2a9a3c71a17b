// Plain text of a month value for machines: '.' as decimal point and no thousands
// separator whatever the locale, rounded as the printed masks round.
#pragma once

#include <string>

// `mascara` is a host number mask without grouping ("0.00", "0.##", "0"); a value of 0
// gives empty text, as the printed columns leave it blank.
std::string TextoSimples(const char* mascara, double valor);
