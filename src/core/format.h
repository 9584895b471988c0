#pragma once

#include <string>

// The one set of rules for numbers turned into text, for everything stored, sent and shown.
namespace korvex::format {

// The shortest text that reads back to the same double, with ".0" on whole values:
// 9.0 -> "9.0", -13.75 -> "-13.75", 0.1 -> "0.1". Very large and very small magnitudes use an
// exponent ("1e+21", "1e-7"); NaN and infinities read "NaN", "Infinity", "-Infinity".
std::string shortest(double value);

// Fixed decimals rounded from the exact binary value, exact halves away from zero:
// fixed(9.25, 1) == "9.3", fixed(2.25, 1) == "2.3", fixed(2.675, 2) == "2.67" (2.675 is stored
// just below the half), fixed(-0.005, 2) == "-0.01". digits is clamped to 0..20. A value that
// rounds to zero reads without a sign ("0", "0.00", never "-0.00"): a minus before nothing but
// zeros says nothing a reader can use, and every reader of these texts takes "0.0" as it takes
// "-0.0".
std::string fixed(double value, int digits);

// The value rounded to `digits` decimals by the rule of fixed(), read back as a double: the
// exact binary value decides, exact halves go away from zero. A stored or compared number
// "rounded to one decimal" is rounded(value, 1), so that the number agrees with the text
// fixed(value, 1) shows. Means of decimal scores and totals are not rounded here: they are
// means of whole tenths and round from their exact quotient (tenths::mean in
// core/scoring/tenths.h), so the mean of 95.0 and 95.1, whose double lies just below 95.05,
// is 95.1.
double rounded(double value, int digits);

// An integer as text; here so callers need not mix std::to_string and QString::number.
std::string integer(long long value);

}  // namespace korvex::format
