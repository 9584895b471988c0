#pragma once

#include "match/match_hooks.h"

namespace korvex {

class LumivoService;

// The running match's view of the headband: focus and blink for every filed shot, recording from
// the match's start to its disposal, and the series under way for every sample.
class LumivoFocusHooks : public FocusHooks {
public:
    explicit LumivoFocusHooks(LumivoService& service) : service_(service) {}

    bool isConnected() const override;
    std::optional<double> focusLevel() const override;
    bool wasBlinkWithin() const override;
    void startRecording(const std::string& sessionId) override;
    void stopRecording() override;
    void writeHeldSamples() override;
    void setSeriesSource(std::function<std::optional<std::string>()> currentSeriesId) override;

private:
    LumivoService& service_;
};

}  // namespace korvex
