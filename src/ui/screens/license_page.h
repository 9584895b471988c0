#pragma once

#include <QDialog>
#include <QString>

#include <vector>

namespace korvex {

struct OpenSourceComponent {
    QString name;
    QString license;
    QString homepage;
};

// The open-source components the program is built on, with their licences.
const std::vector<OpenSourceComponent>& openSourceComponents();

// The standard page of open-source licences: the application's name and version, every component
// with its licence, and Qt's own licence page.
class LicensePage : public QDialog {
public:
    LicensePage(const QString& applicationName, const QString& versionText,
                QWidget* parent = nullptr);
};

}  // namespace korvex
