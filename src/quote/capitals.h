#pragma once
#include "platform/text.h"

namespace quote {

// Capital money amount: an amount in yuan in Chinese capital numerals (GBK),
// rounded half up to the fen; "零" for 0, "溢出" from 10^15 fen, "负" in front
// of a negative amount. Never empty.
Text AmountInCapitals(double yuan);

}  // namespace quote
