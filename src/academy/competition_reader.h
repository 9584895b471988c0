#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "academy/competition_data.h"
#include "core/json.h"

// The strict readers of the competition data files. Each key is read by its rule:
// required (present, of its type), optional (missing or null gives the default, another type is
// an error), lenient (numbers and numeric text, anything else 0, never an error) or discarded
// (type-tested like optional, not kept). An integer is a JSON number without fraction or
// exponent within 32 bits; a number must be finite. Any error throws CompetitionDataError, which
// fails the whole array (and file) the record stands in.
namespace korvex::competition_json {

class CompetitionDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lenient rule: a number as a double, text parsed as a decimal number (white space around it
// allowed); a failed parse, NaN, an infinity or any other value gives 0.
double safeDouble(const Json* value);

CompetitionShot readShot(const Json& object);
FinalsEntry readFinalsEntry(const Json& object);
SimCompetition readSimCompetition(const Json& object);
SimEntry readSimEntry(const Json& object);
DifficultyLevel readDifficultyLevel(const Json& object);
DifficultyAthlete readDifficultyAthlete(const Json& object);
CompetitorResult readCompetitorResult(const Json& object);

// The value under a required key of an object, of the given kind.
const Json& requiredArray(const Json& object, const char* key);
const Json& requiredObject(const Json& object, const char* key);

// Reads every element of an array with `read`; the first error fails the whole list.
template <typename T, typename Read>
std::vector<T> readList(const Json& array, Read read) {
    std::vector<T> out;
    out.reserve(array.size());
    std::size_t i = 0;
    for (const Json& element : array) {
        try {
            out.push_back(read(element));
        } catch (const CompetitionDataError& e) {
            throw CompetitionDataError("element " + std::to_string(i) + ": " + e.what());
        }
        ++i;
    }
    return out;
}

}  // namespace korvex::competition_json
