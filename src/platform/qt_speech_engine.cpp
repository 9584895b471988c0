/*
 * Adapts Qt's text-to-speech to the SpeechEngine interface. Settings are converted to Qt's scales
 * on the way in, and Qt's state changes become the started, completed and failed reports on the
 * way out. speak() only hands the text over; what happens to it afterwards is known through the
 * state handler set up in the constructor. An engine in its error state makes every call but
 * stop() throw.
 */
#include <QLocale>
#include <QObject>
#include <QTextToSpeech>
#include <QVoice>
#include <algorithm>
#include <stdexcept>

#include "platform/speech_engine.h"

namespace korvex {

namespace {

// The announcer's rate runs from 0 (slowest) to 1 with 0.5 as natural speech; Qt's runs from
// -1 to 1 with 0 as natural.
double toQtRate(double rate) {
    // 0.5 gives 0.0 and 0.75 gives 0.5; an input of 1.2 would give 1.4 and is held at 1.0.
    return std::clamp(rate * 2.0 - 1.0, -1.0, 1.0);
}
// The announcer's pitch is a factor around 1.0; Qt's is an offset from -1 to 1.
double toQtPitch(double pitch) {
    // 1.0 gives 0.0 and 0.8 gives -0.2; factors above 2.0 all end at 1.0.
    return std::clamp(pitch - 1.0, -1.0, 1.0);
}

class QtSpeechEngine : public SpeechEngine {
public:
    QtSpeechEngine() : tts_(new QTextToSpeech()) {
        // Ready counts as completion only after Speaking, so a Ready with no speech before it
        // reports nothing. A stop() during speech also leads to Ready and so to onCompleted.
        QObject::connect(tts_.get(), &QTextToSpeech::stateChanged, tts_.get(),
                         [this](QTextToSpeech::State state) {
                             if (state == QTextToSpeech::Speaking) {
                                 speaking_ = true;
                                 if (onStarted)
                                     onStarted();
                             } else if (state == QTextToSpeech::Ready && speaking_) {
                                 // Cleared before the callback, so that a callback which starts
                                 // new speech does not have its flag wiped afterwards.
                                 speaking_ = false;
                                 if (onCompleted)
                                     onCompleted();
                             } else if (state == QTextToSpeech::Error) {
                                 speaking_ = false;
                                 if (onFailed)
                                     onFailed(tts_->errorString().toStdString());
                             }
                         });
    }

    void setLanguage(const std::string& language) override {
        requireEngine();
        tts_->setLocale(QLocale(QString::fromStdString(language)));
    }
    void setPitch(double pitch) override {
        requireEngine();
        tts_->setPitch(toQtPitch(pitch));
    }
    void setRate(double rate) override {
        requireEngine();
        tts_->setRate(toQtRate(rate));
    }
    void setVolume(double volume) override {
        requireEngine();
        tts_->setVolume(std::clamp(volume, 0.0, 1.0));
    }
    std::vector<SpeechVoice> voices() override {
        requireEngine();
        std::vector<SpeechVoice> out;
        for (const QVoice& v : tts_->availableVoices())
            out.push_back({v.name().toStdString(), v.locale().name().toStdString()});
        return out;
    }
    // Compares the same name and locale text that voices() hands out, so its entries can be passed
    // back here. Qt lists voices for the current locale, so the language has to be set first.
    // Without a match the current voice stays.
    void setVoice(const SpeechVoice& voice) override {
        requireEngine();
        for (const QVoice& v : tts_->availableVoices())
            if (v.name().toStdString() == voice.name &&
                v.locale().name().toStdString() == voice.locale) {
                tts_->setVoice(v);
                return;
            }
    }
    int speak(const std::string& text) override {
        requireEngine();
        tts_->say(QString::fromStdString(text));
        // Refusal never shows in this value: it comes as an exception from requireEngine() or
        // later through onFailed.
        return 1;
    }
    void stop() override {
        if (tts_->state() != QTextToSpeech::Error)
            tts_->stop(QTextToSpeech::BoundaryHint::Immediate);
    }

private:
    void requireEngine() const {
        if (tts_->state() == QTextToSpeech::Error)
            throw std::runtime_error("Speech engine unavailable: " +
                                     tts_->errorString().toStdString());
    }

    std::unique_ptr<QTextToSpeech> tts_;
    bool speaking_ = false;
};

}  // namespace

std::unique_ptr<SpeechEngine> makeQtSpeechEngine() {
    return std::make_unique<QtSpeechEngine>();
}

}  // namespace korvex
