/*
 * Supplies the screen's fixed text and the state behind its two controls. Control moves in steps:
 * onScrollMetrics opens the box, setAccepted changes the accepted flag, and continueNow passes
 * only while that flag is set. Each later step checks the flag set by the one before it, so a call
 * made too early changes nothing. The first two answer whether a flag changed, which tells the
 * caller when to redraw.
 */
#include "core/safety/safety_guidelines.h"

#include <QDebug>

#include <cmath>
#include <exception>

namespace korvex {

const std::vector<SafetySection>& safetySections() {
    // Built on the first call and kept until the program ends, so callers can hold the returned
    // reference without copying.
    static const std::vector<SafetySection> sections{
        {"Mandatory Safety Rules",
         {
             {"1. Always treat every gun as if it were loaded",
              {"Keep the muzzle pointed in a safe direction at all times",
               "Never point your air pistol or rifle at another person"}},
             {"2. Trigger discipline",
              {"Keep your finger off the trigger until ready to shoot",
               "Only place your finger on the trigger when in position and ready to fire"}},
             {"3. Equipment safety",
              {"Ensure your air pistol/rifle is in proper working condition",
               "Use only appropriate ammunition for your specific air gun",
               "Guns must be unloaded and have actions open when not on firing line"}},
         }},
        {"Equipment Safety",
         {
             {"Proper Equipment Care",
              {"Ensure adequate backstop behind your Korvex 10.9 target system",
               "Store air guns and ammunition separately when not in use",
               "Install proper backstops that can fully stop pellets/BBs"}},
         }},
        {"Range Safety",
         {
             {"Range Conduct",
              {"Always follow Range Officer commands immediately",
               "Stop shooting immediately upon the \"STOP\" or \"CEASE FIRE\" command",
               "Keep spectators behind the firing line at all times",
               "Be aware of your target and what lies beyond it"}},
         }},
    };
    return sections;
}

SafetyGate::SafetyGate(std::function<void()> storeAcceptance)
    : storeAcceptance_(std::move(storeAcceptance)) {}

// With an extent of 1000 px, position 899 leaves the box shut and 900 opens it. Later calls return
// false, even if a layout change makes the text longer.
bool SafetyGate::onScrollMetrics(double position, double maxExtent) {
    if (scrolledFarEnough_ || std::isnan(position) || std::isnan(maxExtent))
        return false;
    // An extent of zero (or less) means the whole text is in view.
    if (maxExtent <= 0 || position >= kScrolledEnoughFraction * maxExtent) {
        scrolledFarEnough_ = true;
        return true;
    }
    return false;
}

bool SafetyGate::setAccepted(std::optional<bool> value) {
    if (!canTick())
        return false;
    const bool next = value.value_or(false);
    if (next == accepted_)
        return false;
    // Works in both directions: unticking closes canContinue again.
    accepted_ = next;
    return true;
}

bool SafetyGate::continueNow() {
    if (!canContinue())
        return false;
    // Calling an empty std::function throws, which would log a failed store where none was given.
    if (storeAcceptance_) {
        try {
            storeAcceptance_();
        } catch (const std::exception& e) {
            qWarning() << "Could not store the safety guidelines acceptance:" << e.what();
        } catch (...) {
            qWarning() << "Could not store the safety guidelines acceptance";
        }
    }
    return true;
}

}  // namespace korvex
