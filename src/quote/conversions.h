#pragma once
// The number conversions of the desk's texts. None depends on the process
// locale: "." is the decimal point everywhere.
#include <cstdint>

#include "platform/text.h"

namespace quote {

// Number from text: full-width forms mapped to ASCII, leading white space
// skipped, the longest leading decimal number (exponent e/E/d/D) converted to
// the nearest double; 0 without one.
double ToNumber(const Text& text);

// Text from number: "%.13g" with ties away from zero (decided on the 17-digit
// form) and an exponent of at least three digits.
Text ToText(double number);

// The leading integer of a text (the server port): full-width forms mapped,
// leading white space skipped, an optional sign, digits up to the first other
// character; 0 without digits. Saturates at the int range.
int ToInteger(const Text& text);

// The full-width mapping shared by ToNumber and ToInteger.
Text MapFullWidth(const Text& text);

}  // namespace quote
