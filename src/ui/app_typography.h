#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace korvex {

// A text style: face, size in logical pixels, weight (100..900), colour.
struct TextStyle {
    QString family;
    double size = 14;
    int weight = 400;
    QColor color;
    bool italic = false;

    QFont font() const;
    // "font-family: ...; font-size: ...px; font-weight: ...; color: ..." for style sheets.
    QString styleSheet() const;
};

// The program's few fixed text styles. A caller's size, weight or colour replaces the default
// where the style allows it.
class AppTypography {
public:
    static constexpr int kRegular = 400;
    static constexpr int kMedium = 500;
    static constexpr int kSemiBold = 600;
    static constexpr int kBold = 700;

    static TextStyle getLabelStyle(std::optional<double> fontSize = {},
                                   std::optional<int> fontWeight = {},
                                   std::optional<QColor> color = {});
    static TextStyle getBodyStyle(std::optional<double> fontSize = {},
                                  std::optional<int> fontWeight = {},
                                  std::optional<QColor> color = {});
    // Bold, whatever the caller wants.
    static TextStyle getTitleStyle(double fontSize, std::optional<QColor> color = {});
    // The colour has no default.
    static TextStyle getButtonStyle(const QColor& color, std::optional<double> fontSize = {},
                                    std::optional<int> fontWeight = {});
    // Bold in 0xFF374151, whatever the caller wants.
    static TextStyle getScoreStyle(double fontSize);
};

}  // namespace korvex
