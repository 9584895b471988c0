#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "core/help/open_source_components.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;

namespace korvex {

// The standard page of open-source licences: the application's name and version, then every
// component the program is built on or ships (libraries and fonts) with its licence and a
// "View License" action. That action turns the page to the component's licence text, shipped
// beside the program, as plain text that scrolls; its back arrow turns the page back to the list.
class LicensePage : public QDialog {
public:
    LicensePage(const QString& applicationName, const QString& versionText,
                QWidget* parent = nullptr);

    // The "View License" action of component `index` of openSourceComponents().
    QAbstractButton* viewLicenseButton(int index) const;
    // Turns the page to the licence text of component `index` (what its action does).
    void showLicense(int index);
    // Turns the page back to the list.
    void showList();
    bool showsLicense() const;
    QPlainTextEdit* licenseTextView() const { return text_; }

private:
    QStackedWidget* stack_ = nullptr;
    QWidget* listPage_ = nullptr;
    QWidget* textPage_ = nullptr;
    QLabel* textTitle_ = nullptr;
    QLabel* textLicense_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    std::vector<QAbstractButton*> viewButtons_;
};

}  // namespace korvex
