/*
 * Holds the fixed list of Academy modes and picks the text a mode's card shows. The list is built
 * once and never changed, so the pointers find gives out stay valid for the rest of the run.
 * cardDescription chooses between the unavailable line, the plain description and the one
 * sampleWording makes, which reads only the text it is given.
 */
#include "academy/academy_modes.h"

namespace korvex {

namespace academy_modes {

const std::vector<AcademyMode>& all() {
    // The four descriptions with " - " carry two blanks on each side of the hyphen.
    static const std::vector<AcademyMode> modes{
        {kChallenger, "DU Ruzezuredo", true,
         "Performance development through progressive skill mastery"},
        {kSpread, "ZA Zevore", true,
         "Precision consistency development through grouping challenges"},
        {kCatchMe, "Darir Ed", true,
         "Score recovery training  -  overcome a virtual deficit to hit your target"},
        {kShadowMatch, "Vovivi Rurad", false,
         "Race shot-by-shot against real ISSF athletes  -  feel the pressure"},
        {kShadowFinals, "Shadow Finals", false,
         "Race real ISSF gold medalists under the exact finals timer  -  24 shots, decimal "
         "scoring"},
        {kChampionshipSim, "Championship Sim", false,
         "Fire qualification and rank against real Olympic & World Cup fields"},
        {kRankMe, "Revi Va", false,
         "Shoot qualification and rank against real athletes in your tier"},
        {kKXFinals, "KX Finals", false,
         "ISSF elimination finals  -  survive 1v7 against real finalists"},
    };
    return modes;
}

const AcademyMode* find(const std::string& key) {
    // Keys are matched whole and case-sensitively, so "rankme" finds nothing.
    for (const auto& mode : all())
        if (mode.key == key)
            return &mode;
    return nullptr;
}

bool isSupported(EventType event) {
    return event == EventType::airPistol10m || event == EventType::airRifle10m;
}

std::string cardDescription(const AcademyMode& mode, bool available, bool sampleData) {
    // Tested first, so an unsupported event hides the description even with sample data.
    if (!available)
        return kUnavailableDescription;
    if (sampleData && !mode.training)
        return sampleWording(mode.description);
    return mode.description;
}

}  // namespace academy_modes

namespace {
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement containing the searched text
    // can't loop; an empty search text would never end.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
}  // namespace

std::string sampleWording(const std::string& text) {
    std::string out = text;
    // The longer phrase goes first: "real ISSF athletes" becomes "sample athletes", where the
    // other order would leave "sample ISSF athletes".
    replaceAll(out, "real ISSF ", "sample ");
    replaceAll(out, "real ", "sample ");
    return out;
}

}  // namespace korvex
