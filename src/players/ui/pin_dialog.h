#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/models/player.h"

class QLineEdit;

namespace korvex {

class DatabaseHelper;
class PinVerifier;

// A PIN entry field: hidden behind "•", at most 4 characters with its count, any characters.
QLineEdit* makePinField(QWidget* parent, QWidget** counter = nullptr);

// The PIN question "Enter PIN for <name>" in the window's modal layer; a tap outside does
// nothing. Answers the entered text ("Verify" or Enter, when not empty) or nullopt ("Cancel").
class PinDialog : public QWidget {
    Q_OBJECT
public:
    PinDialog(const Player& player, std::function<void(std::optional<std::string>)> answer);
    QLineEdit* field() const { return field_; }
    void verify();
    void cancel();

private:
    void answerWith(std::optional<std::string> text);
    QLineEdit* field_;
    std::function<void(std::optional<std::string>)> answer_;
    bool answered_ = false;
};

// The PIN check of a screen: its dialogs open over `host`, its messages show there, and it
// ends quietly once `host` has gone.
PinVerifier* makePinVerifier(QWidget* host, DatabaseHelper* db);

}  // namespace korvex
