#include "ui/DarkPalette.h"

namespace tavorix {

QPalette darkPalette() {
    const QColor base = QColor::fromRgbF(0.067f, 0.078f, 0.094f);
    const QColor surface = QColor::fromRgbF(0.125f, 0.145f, 0.169f);
    const QColor text = QColor::fromRgbF(0.92f, 0.945f, 0.96f);
    const QColor secondary = QColor::fromRgbF(0.58f, 0.635f, 0.69f);
    const QColor mint = QColor::fromRgbF(0.24f, 0.88f, 0.75f);
    QPalette palette;
    palette.setColor(QPalette::Window, base);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, text);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, mint);
    palette.setColor(QPalette::HighlightedText, base);
    palette.setColor(QPalette::Light, surface.lighter(130));
    palette.setColor(QPalette::Midlight, surface.lighter(115));
    palette.setColor(QPalette::Mid, surface.darker(110));
    palette.setColor(QPalette::Dark, base.darker(120));
    palette.setColor(QPalette::Shadow, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, secondary);
    return palette;
}

}  // namespace tavorix
