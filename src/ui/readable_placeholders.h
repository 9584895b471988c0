#pragma once

class QCoreApplication;
class QWidget;

namespace korvex {

// Every text field's placeholder reads on the field it is drawn in, in both themes: Qt draws it
// in the field's text colour at half strength, which on the program's light fields (and on
// fields whose text colour a style sheet sets) falls under the contrast text needs. Installed
// once for the application; each field is set when it is polished and whenever its style sheet
// or palette changes (a theme switch): its text colour at kPlaceholderAlpha.
void installReadablePlaceholders(QCoreApplication* app);

// The same for one field (a QLineEdit, or a widget holding one, as a spin box or an editable
// drop-down); what the application-wide filter does on each change.
void makePlaceholderReadable(QWidget* field);

// What the application-wide filter does, for one field only and for as long as it lives: a
// screen whose fields must read wherever it is shown, the application root's window or not.
void keepPlaceholderReadable(QWidget* field);

}  // namespace korvex
