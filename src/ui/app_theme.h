#pragma once

class QWidget;

namespace korvex {

// The application's dark look on `page` and everything inside it: grey 900 behind, light text,
// the body face at `bodyPixelSize`. The ready page of the application root wears it; a screen
// shown on its own (a test window) puts it on its host to look as it does in the program.
void applyAppTheme(QWidget* page, int bodyPixelSize);

}  // namespace korvex
