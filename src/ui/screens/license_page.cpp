/*
 * Builds both pages of the dialog once, in the constructor, and afterwards only switches which one
 * the QStackedWidget shows. The list is filled from openSourceComponents(); the text page stays
 * blank until showLicense() fills it. A component's position in openSourceComponents() ties the
 * parts together: it is the place of its button in viewButtons_, the number that button's click
 * passes on and the argument of showLicense(). The order of that list must therefore stay the same
 * while the dialog lives.
 */
#include "ui/screens/license_page.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/app_fonts.h"
#include "ui/back_control.h"

namespace korvex {

namespace {

// Forces plain text, since a QLabel left to itself guesses the format and would render a name that
// looks like markup as rich text.
QLabel* plainLabel(const QString& text, const char* name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Scales the size the label already has, so 10 points at 1.6 become 16. The font must be sized in
// points: for one set in pixels pointSizeF() is -1 and there is nothing to scale.
void makeBold(QLabel* label, qreal scale = 1.0) {
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(true);
    label->setFont(font);
}

}  // namespace

LicensePage::LicensePage(const QString& applicationName, const QString& versionText,
                         QWidget* parent)
    : QDialog(parent) {
    setObjectName("licensePage");
    setWindowTitle(QStringLiteral("Licenses"));
    auto* column = new QVBoxLayout(this);
    stack_ = new QStackedWidget(this);
    stack_->setObjectName("licenseStack");
    column->addWidget(stack_, 1);

    // ---- The list ------------------------------------------------------------------------------
    listPage_ = new QWidget;
    listPage_->setObjectName("licenseListPage");
    auto* listColumn = new QVBoxLayout(listPage_);
    listColumn->setContentsMargins(0, 0, 0, 0);

    QLabel* name = plainLabel(applicationName, "licenseAppName", listPage_);
    makeBold(name, 1.6);
    name->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(name);
    QLabel* version = plainLabel(versionText, "licenseVersion", listPage_);
    version->setAlignment(Qt::AlignCenter);
    listColumn->addWidget(version);

    auto* list = new QWidget;
    // The help screen that opens the page dresses it in the theme (its style sheet reaches here).
    list->setObjectName("licenseList");
    list->setAttribute(Qt::WA_StyledBackground);
    auto* entries = new QVBoxLayout(list);
    const auto& components = openSourceComponents();
    for (int i = 0; i < static_cast<int>(components.size()); ++i) {
        const OpenSourceComponent& c = components[static_cast<std::size_t>(i)];
        auto* entry = new QWidget(list);
        entry->setObjectName("licenseEntry");
        auto* entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 6, 0, 6);
        entryColumn->setSpacing(2);
        QLabel* title = plainLabel(c.name, "licenseEntryName", entry);
        makeBold(title);
        entryColumn->addWidget(title);
        entryColumn->addWidget(plainLabel(c.license, "licenseEntryLicense", entry));
        QLabel* home = plainLabel(c.homepage, "licenseEntryHomepage", entry);
        home->setTextInteractionFlags(Qt::TextSelectableByMouse);
        entryColumn->addWidget(home);
        auto* view = new QPushButton(QStringLiteral("View License"), entry);
        view->setObjectName("licenseViewButton");
        // The buttons all show the same words, so the component's name is added for screen readers
        // to tell them apart.
        view->setAccessibleName(QStringLiteral("View License: ") + c.name);
        view->setCursor(Qt::PointingHandCursor);
        // Captures i by value, because the click comes after the loop has ended.
        connect(view, &QPushButton::clicked, this, [this, i] { showLicense(i); });
        entryColumn->addWidget(view, 0, Qt::AlignLeft);
        viewButtons_.push_back(view);
        entries->addWidget(entry);
    }
    // Takes up the spare height when the list is shorter than the window, so the entries stay
    // packed at the top.
    entries->addStretch(1);
    auto* area = new QScrollArea(listPage_);
    area->setObjectName("licenseListArea");
    area->setWidgetResizable(true);
    area->setWidget(list);
    listColumn->addWidget(area, 1);
    // The first widget added to a QStackedWidget becomes the current one, so the dialog opens on
    // the list; the text page has to be added after it.
    stack_->addWidget(listPage_);

    // ---- One licence text ----------------------------------------------------------------------
    textPage_ = new QWidget;
    textPage_->setObjectName("licenseTextPage");
    auto* textColumn = new QVBoxLayout(textPage_);
    textColumn->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* back = new QToolButton(textPage_);
    back->setObjectName("licenseBack");
    back->setToolTip(QStringLiteral("Back to the list"));
    back->setAccessibleName(QStringLiteral("Back to the list"));
    makeBackControl(back);
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &LicensePage::showList);
    header->addWidget(back, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    textTitle_ = plainLabel(QString(), "licenseTextTitle", textPage_);
    makeBold(textTitle_, 1.15);
    titles->addWidget(textTitle_);
    textLicense_ = plainLabel(QString(), "licenseTextLicense", textPage_);
    titles->addWidget(textLicense_);
    header->addLayout(titles, 1);
    textColumn->addLayout(header);
    text_ = new QPlainTextEdit(textPage_);
    text_->setObjectName("licenseText");
    text_->setReadOnly(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The texts are laid out in columns of up to 80 characters: the fixed-width face keeps their
    // indents, and long lines wrap at the page's edge rather than scroll sideways.
    text_->setFont(AppFonts::mono(12));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textColumn->addWidget(text_, 1);
    stack_->addWidget(textPage_);

    // The Close button has the reject role, so its click arrives as rejected().
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(560, 600);
}

// Gives nullptr for an index outside the list: with 3 components only 0 to 2 have a button.
QAbstractButton* LicensePage::viewLicenseButton(int index) const {
    if (index < 0 || index >= static_cast<int>(viewButtons_.size()))
        return nullptr;
    return viewButtons_[static_cast<std::size_t>(index)];
}

// An index outside the list leaves the page, and whatever text it holds, as it was.
void LicensePage::showLicense(int index) {
    const auto& components = openSourceComponents();
    if (index < 0 || index >= static_cast<int>(components.size()))
        return;
    const OpenSourceComponent& c = components[static_cast<std::size_t>(index)];
    textTitle_->setText(c.name);
    textLicense_->setText(c.license);
    // Asked for anew on each call. On nullopt the page still turns, with a message naming the
    // homepage in place of the text.
    const std::optional<QString> text = licenseText(c);
    text_->setPlainText(text ? *text
                             : QStringLiteral("The license text could not be read. It is "
                                              "available at %1.")
                                   .arg(c.homepage));
    text_->moveCursor(QTextCursor::Start);
    text_->ensureCursorVisible();
    stack_->setCurrentWidget(textPage_);
    // Takes the keyboard from the clicked button, now on a hidden page, to the text, so that the
    // keys scroll it.
    text_->setFocus(Qt::OtherFocusReason);
}

// The last text stays loaded behind the list until the next showLicense() replaces it.
void LicensePage::showList() {
    stack_->setCurrentWidget(listPage_);
}

bool LicensePage::showsLicense() const {
    return stack_->currentWidget() == textPage_;
}

}  // namespace korvex
