/*
 * Maps each match mode to the label the review shows for it, as fixed text that does not depend on
 * the session.
 */
#include "review/review_request.h"

namespace korvex {

std::string reviewModeLabel(MatchMode mode) {
    switch (mode) {
        case MatchMode::practice:
            return "Practice";
        case MatchMode::match60:
            return "60 Shot Match";
        case MatchMode::match40:
            return "40 Shot Match";
        case MatchMode::finals:
            return "Finals";
        case MatchMode::kxAcademy:
            return "Korvex Academy";
        case MatchMode::catchMe:
            return "Darir Ed If You Can";
        case MatchMode::kxSpread:
            return "ZA Zevore";
        case MatchMode::shadowMatch:
            return "Vovivi Rurad";
        case MatchMode::championshipSim:
            return "Championship Sim";
        case MatchMode::kxFinalsComp:
            return "KX Finals";
        case MatchMode::rankMe:
            return "Revi Va";
        case MatchMode::shadowFinals:
            return "Shadow Finals";
    }
    // Reached only by a value outside the cases above. The switch has no default, so compilers
    // that check enum switches can warn when a new mode lacks a label.
    return "Practice";
}

}  // namespace korvex
