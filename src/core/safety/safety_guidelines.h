#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace korvex {

// The fixed text of the safety guidelines screen.
struct SafetyRule {
    QString title;
    QStringList lines;  // shown as bullet lines under the title
};

struct SafetySection {
    QString heading;
    std::vector<SafetyRule> rules;
};

namespace safety_text {
inline constexpr const char* kTitle = "SAFETY GUIDELINES";
inline constexpr const char* kDisclaimerHeading = "LIABILITY DISCLAIMER";
inline constexpr const char* kDisclaimerText =
    "By proceeding, you acknowledge that you have read, understood, and will comply with these "
    "safety guidelines.";
inline constexpr const char* kAcceptLabel = "I have read and accept the safety guidelines";
inline constexpr const char* kContinue = "CONTINUE";
inline constexpr const char* kBullet = "\u2022 ";
}  // namespace safety_text

// The three sections, in the order they are shown.
const std::vector<SafetySection>& safetySections();

// The decisions of the safety guidelines screen: the acceptance box opens only once the user has
// seen (nearly) all of the text, CONTINUE only once the box is ticked, and continuing stores the
// acceptance for good.
//
// "Seen" is judged on the scroll metrics of the guidelines card: a position of at least 90 % of
// the maximum scroll extent. The widget reports the metrics on every scroll and on every layout
// change, so a text that fits entirely (an extent of zero, nothing to scroll) opens the box at
// once instead of locking the user out.
class SafetyGate {
public:
    static constexpr double kScrolledEnoughFraction = 0.9;

    // storeAcceptance persists the acceptance (the settings' safety_guidelines_accepted flag);
    // it is called once, when CONTINUE is taken.
    explicit SafetyGate(std::function<void()> storeAcceptance);

    // Scroll position and maximum scroll extent of the guidelines card, both in pixels. Returns
    // true when this changed what the screen shows. The flag never goes back.
    bool onScrollMetrics(double position, double maxExtent);

    bool scrolledFarEnough() const { return scrolledFarEnough_; }
    bool accepted() const { return accepted_; }
    bool canTick() const { return scrolledFarEnough_; }
    bool canContinue() const { return accepted_; }

    // A tap on the box with its new value (nullopt: undecided, which counts as unticked).
    // Ignored while the box is disabled; returns true when the accepted flag changed.
    bool setAccepted(std::optional<bool> value);

    // CONTINUE: stores the acceptance and answers true when the screen is to be replaced. Does
    // nothing and answers false while the box is unticked. A failing store does not keep the user
    // here (the guidelines are simply asked again on the next start).
    bool continueNow();

private:
    std::function<void()> storeAcceptance_;
    bool scrolledFarEnough_ = false;
    bool accepted_ = false;
};

}  // namespace korvex
