#pragma once

#include <optional>

#include <vector>

#include <QDialog>

#include "core/ui_metrics/responsive_utils.h"
#include "home/contact_panel.h"

class QAbstractButton;

namespace korvex {

class UrlLauncher;

// The station's support contacts; a tap on an entry opens the dialler, mail program or browser.
// Without any set, one line says so.
class ContactInfoDialog : public QDialog {
    Q_OBJECT
public:
    ContactInfoDialog(UrlLauncher& launcher, double windowWidth, QWidget* parent = nullptr);
    bool isCompact() const { return compact_; }
    const std::vector<QAbstractButton*>& rows() const { return rows_; }
    QAbstractButton* closeButton() const { return close_; }
    // Whether the header found the shipped logo.
    bool hasLogo() const { return hasLogo_; }

    // Opens an entry's link without waiting; a link the host cannot open is only logged.
    // Opens the entry; the message for the user when the link cannot be opened.
    static std::optional<QString> openEntry(UrlLauncher& launcher, const ContactEntry& entry);

private:
    bool compact_;
    bool hasLogo_ = false;
    std::vector<QAbstractButton*> rows_;
    QAbstractButton* close_ = nullptr;
};

// "assets/logotransparent.png" beside the program.
QString logoPath();

// The dialogs' shared rows. A contact row: the entry's icon chip, its text in underlined blue and
// an open-in-new mark; a tap opens the entry (a failure is said in the window's message bar). An
// info row: an icon of the shipped icon face and a wrapping plain text, not tappable.
QAbstractButton* makeContactRow(UrlLauncher& launcher, const ContactEntry& entry, bool compact,
                                const ResponsiveUtils& r, QWidget* parent);
QWidget* makeInfoRow(char16_t icon, const QString& text, bool compact, const ResponsiveUtils& r,
                     QWidget* parent);
// The info row that stands in for the contact rows when the station has no support contact set:
// one plain line, nothing to tap.
QWidget* makeNoContactRow(bool compact, const ResponsiveUtils& r, QWidget* parent);

}  // namespace korvex
