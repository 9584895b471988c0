#include "ui/screens/license_page.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvex {

const std::vector<OpenSourceComponent>& openSourceComponents() {
    static const std::vector<OpenSourceComponent> components{
        {"Qt 6 (Core, Gui, Widgets, Network, Bluetooth, TextToSpeech)",
         "GNU Lesser General Public License v3.0",
         "https://www.qt.io/licensing/open-source-lgpl-obligations"},
        {"nlohmann/json", "MIT License", "https://github.com/nlohmann/json"},
        {"SQLiteCpp", "MIT License", "https://github.com/SRombauts/SQLiteCpp"},
        {"SQLite", "Public Domain", "https://www.sqlite.org/copyright.html"},
        {"QtKeychain", "BSD 3-Clause License", "https://github.com/frankosterfeld/qtkeychain"},
        {"Flite speech engine", "BSD-style Flite License", "http://www.festvox.org/flite/"},
    };
    return components;
}

LicensePage::LicensePage(const QString& applicationName, const QString& versionText,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName("licensePage");
    setWindowTitle(QStringLiteral("Licenses"));
    auto* column = new QVBoxLayout(this);

    auto* name = new QLabel(applicationName, this);
    name->setObjectName("licenseAppName");
    QFont nameFont = name->font();
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    auto* version = new QLabel(versionText, this);
    version->setObjectName("licenseVersion");
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);

    auto* list = new QWidget;
    // The help screen that opens the page dresses it in the theme (its style sheet reaches here).
    list->setObjectName("licenseList");
    list->setAttribute(Qt::WA_StyledBackground);
    auto* listColumn = new QVBoxLayout(list);
    for (const auto& c : openSourceComponents()) {
        auto* entry = new QLabel(list);
        entry->setTextFormat(Qt::RichText);
        entry->setOpenExternalLinks(false);
        entry->setTextInteractionFlags(Qt::TextSelectableByMouse);
        entry->setWordWrap(true);
        entry->setText(QStringLiteral("<b>%1</b><br>%2<br>%3")
                           .arg(c.name.toHtmlEscaped(), c.license.toHtmlEscaped(),
                                c.homepage.toHtmlEscaped()));
        listColumn->addWidget(entry);
    }
    listColumn->addStretch(1);
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setWidget(list);
    column->addWidget(area, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* aboutQt =
        buttons->addButton(QStringLiteral("About Qt"), QDialogButtonBox::ActionRole);
    connect(aboutQt, &QPushButton::clicked, this, [this] { QMessageBox::aboutQt(this); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(520, 560);
}

}  // namespace korvex
