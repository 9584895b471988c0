#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvex {

// One voice the speech engine offers.
struct SpeechVoice {
    std::string name;
    std::string locale;  // as the engine names it: "en_US", "en-GB", ...
};

// The platform's text-to-speech engine as the announcer needs it. Calls may throw
// std::exception; the announcer catches and reports them. The three reports arrive on the event
// loop, never inside speak() itself.
class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    virtual void setLanguage(const std::string& language) = 0;  // "en-US"
    virtual void setPitch(double pitch) = 0;                    // 1.0 is the voice's own
    virtual void setRate(double rate) = 0;                      // 0.0 .. 1.0, 0.5 natural
    virtual void setVolume(double volume) = 0;                  // 0.0 .. 1.0
    virtual std::vector<SpeechVoice> voices() = 0;
    virtual void setVoice(const SpeechVoice& voice) = 0;
    // 1 when speech started (or was queued by the engine), anything else when refused.
    virtual int speak(const std::string& text) = 0;
    virtual void stop() = 0;

    std::function<void()> onStarted;
    std::function<void()> onCompleted;
    std::function<void(const std::string& message)> onFailed;
};

// Qt TextToSpeech with the platform's default engine (flite on Linux).
std::unique_ptr<SpeechEngine> makeQtSpeechEngine();

}  // namespace korvex
