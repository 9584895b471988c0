/*
 * Replaces the platform's speech engine in tests: calls from the announcer are stored in public
 * fields, two flags make setup or speaking throw, and the report functions fire the engine's
 * callbacks at the moment a test chooses.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/speech_engine.h"

namespace korvex::test {

// Records what the announcer asks of the engine; reports started/completed/failed only when the
// test says so.
class FakeSpeechEngine : public SpeechEngine {
public:
    std::vector<std::string> spoken;
    std::vector<SpeechVoice> voiceList;
    std::vector<SpeechVoice> voicesSet;
    int stops = 0;
    // The value -1 stands until the setter is called, so a test can tell an untouched setting from
    // one that was applied.
    double rate = -1, volume = -1;
    bool failSetup = false;  // setLanguage throws
    bool failSpeak = false;

    void setLanguage(const std::string&) override {
        if (failSetup)
            throw std::runtime_error("no speech engine");
    }
    void setPitch(double) override {}
    void setRate(double r) override { rate = r; }
    void setVolume(double v) override { volume = v; }
    std::vector<SpeechVoice> voices() override { return voiceList; }
    void setVoice(const SpeechVoice& v) override { voicesSet.push_back(v); }
    int speak(const std::string& text) override {
        // Throws before the text is recorded, so a failed text does not appear in spoken.
        if (failSpeak)
            throw std::runtime_error("speak failed");
        spoken.push_back(text);
        return 1;
    }
    void stop() override { ++stops; }

    // Does nothing when no callback is set, as do the other two reports.
    void reportStarted() {
        if (onStarted)
            onStarted();
    }
    void reportCompleted() {
        if (onCompleted)
            onCompleted();
    }
    void reportFailed(const std::string& m) {
        if (onFailed)
            onFailed(m);
    }
};

}  // namespace korvex::test
