#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "device/home/home_connection_hooks.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace korvex {

class RevealButton;

// Asks for the range router's network name and password, which the station then sends to the
// connected target so that it joins the range network. Prefilled with what was entered last
// time; the password stays hidden unless the eye button shows it. "Save & Apply" accepts,
// "Cancel", Escape and closing the window reject.
class WifiSetupDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "WiFi Setup (Range mode)";

    explicit WifiSetupDialog(const WifiSetupRequest& request, QWidget* parent = nullptr);

    // Opens the dialog over the parent and returns at once; done gets the entry after "Save &
    // Apply", none otherwise. The dialog deletes itself when closed.
    static WifiSetupDialog* showFor(QWidget* parent, const WifiSetupRequest& request,
                                    std::function<void(std::optional<WifiSetupEntry>)> done);

    // The texts as typed (the caller trims the name).
    WifiSetupEntry entry() const;
    bool isPasswordShown() const;

    QLabel* explanationLabel() const { return explanation_; }
    QLineEdit* ssidField() const { return ssid_; }
    QLineEdit* passwordField() const { return password_; }
    RevealButton* revealButton() const { return reveal_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* saveButton() const { return save_; }

    static QString explanationText(bool currentGeneration);

private:
    QLabel* explanation_ = nullptr;
    QLineEdit* ssid_ = nullptr;
    QLineEdit* password_ = nullptr;
    RevealButton* reveal_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
};

// The notice after the Wi-Fi set-up, and any other plain notice with one "OK": opens over the
// parent and returns at once.
void showInformationDialog(QWidget* parent, const QString& title, const QString& text);

}  // namespace korvex
