#pragma once
// Whether the desktop shows the dark appearance: read from the lightness of the application's window
// colour (the desktop's colour scheme reaches Qt through the palette).

class QColor;
class QWidget;

class KXAppearance {
public:
    static bool isDarkMode(const QWidget* widget = nullptr);
    // Shows the widget's text as secondary text (captions, hints): the text colour part way to the
    // window colour, readable in both appearances; a pixel size above 0 sets the font size too.
    static void makeSecondary(QWidget* widget, int pixelSize = 0);
    // The red of a warning (a wrong password, a page range that selects no page) on `background`:
    // of a deep red and a light one, the one that stands out more (each at least 4.5:1 on the
    // window colours of the light and the dark appearance).
    static QColor warningColor(const QColor& background);
    // Shows the widget's text in the warning red against the window colour, made again whenever
    // the palette changes, as makeSecondary does.
    static void makeWarning(QWidget* widget);
};
