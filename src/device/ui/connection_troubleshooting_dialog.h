#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace korvex {

class ResponsiveUtils;

// Shown when a target accepted the connection but never told its name: what the user can try.
// A click outside the dialog, Escape and "Dismiss" close it; closing changes nothing else.
class ConnectionTroubleshootingDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Connection Issue Detected";

    explicit ConnectionTroubleshootingDialog(QWidget* parent = nullptr);

    // Opens the dialog over the parent and returns at once; the dialog deletes itself when
    // closed.
    static ConnectionTroubleshootingDialog* showFor(QWidget* parent);

    // One numbered step: the number in a dark circle, then the text.
    static QWidget* buildTroubleshootingStep(int number, const QString& text,
                                             const ResponsiveUtils& metrics);

    static QStringList stepTexts();

    QLabel* titleLabel() const { return title_; }
    QPushButton* dismissButton() const { return dismiss_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();

    QVBoxLayout* layout_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* dismiss_ = nullptr;
};

}  // namespace korvex
