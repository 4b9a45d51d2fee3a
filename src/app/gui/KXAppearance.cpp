/*
 * Gives widgets a secondary or a warning text colour worked out from the palette they would
 * inherit, and tells dark from light by the window colour's lightness. follow() attaches a
 * ColourFollower to the widget as its child and event filter, and colours the widget once at once.
 * On a palette, application-palette or parent change, the follower colours it again with the same
 * function. A widget gets one follower per colour function, so calling makeSecondary or
 * makeWarning again only recolours it.
 */
#include "app/gui/KXAppearance.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>

#include "app/gui/KXHoverTableRowView.h"

bool KXAppearance::isDarkMode(const QWidget* widget) {
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    // Lightness runs 0 to 255: a window colour of lightness 240 reads as light, one of 30 as dark.
    return palette.color(QPalette::Window).lightness() < 128;
}

namespace {

// The secondary colour comes from the palette the widget would have without it, that of its parent
// (or the application's), so it is made again whenever the palette changes: a switch between the
// light and the dark appearance while the application runs keeps captions readable.
void applySecondary(QWidget* widget) {
    const QPalette base = widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette(widget);
    const QColor text = base.color(QPalette::WindowText), window = base.color(QPalette::Window);
    // 62% text and 38% window per channel: black text on a white window gives 0.38 in each
    // channel, a mid grey of about 97/255.
    const QColor secondary = QColor::fromRgbF(text.redF() * 0.62f + window.redF() * 0.38f,
                                              text.greenF() * 0.62f + window.greenF() * 0.38f,
                                              text.blueF() * 0.62f + window.blueF() * 0.38f);
    QPalette palette = widget->palette();
    // setPalette sends the widget another PaletteChange, so an unchanged colour is not set again.
    if (palette.color(QPalette::WindowText) == secondary) return;
    palette.setColor(QPalette::WindowText, secondary);
    widget->setPalette(palette);
}

void applyWarning(QWidget* widget) {
    const QPalette base = widget->parentWidget() ? widget->parentWidget()->palette() : QApplication::palette(widget);
    const QColor red = KXAppearance::warningColor(base.color(QPalette::Window));
    QPalette palette = widget->palette();
    // Both roles are set so that labels (WindowText) and editable text (Text) show the same red.
    if (palette.color(QPalette::WindowText) == red && palette.color(QPalette::Text) == red) return;
    palette.setColor(QPalette::WindowText, red);
    palette.setColor(QPalette::Text, red);
    widget->setPalette(palette);
}

using ApplyColour = void (*)(QWidget*);

// Gives the widget its colour again whenever its palette, its parent's or the application's changes.
class ColourFollower : public QObject {
public:
    // The widget is the QObject parent, so the follower is deleted together with the widget.
    ColourFollower(QWidget* widget, ApplyColour apply) : QObject(widget), apply_(apply) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        // setPalette inside apply_ sends a PaletteChange straight back into this filter; applying_
        // stops that nested call from running apply_ again.
        if (!applying_ && (type == QEvent::PaletteChange || type == QEvent::ApplicationPaletteChange ||
                           type == QEvent::ParentChange)) {
            applying_ = true;
            apply_(static_cast<QWidget*>(watched));
            applying_ = false;
        }
        // Returning false lets the widget itself still handle the event.
        return false;
    }
    ApplyColour apply() const { return apply_; }

private:
    ApplyColour apply_;
    bool applying_ = false;
};

void follow(QWidget* widget, ApplyColour apply) {
    // Only direct children are searched, so followers that belong to child widgets are not
    // counted. A different function, such as makeWarning after makeSecondary, adds a second
    // follower.
    for (ColourFollower* follower : widget->findChildren<ColourFollower*>(QString(), Qt::FindDirectChildrenOnly))
        if (follower->apply() == apply) {
            apply(widget);
            return;
        }
    widget->installEventFilter(new ColourFollower(widget, apply));
    apply(widget);
}

}  // namespace

void KXAppearance::makeSecondary(QWidget* widget, int pixelSize) {
    follow(widget, applySecondary);
    // A size of 0 or below leaves the font as it is.
    if (pixelSize > 0) {
        QFont font = widget->font();
        font.setPixelSize(pixelSize);
        widget->setFont(font);
    }
}

QColor KXAppearance::warningColor(const QColor& background) {
    const QColor deep(0xc6, 0x28, 0x28), light(0xff, 0x7b, 0x72);
    // The red with the higher contrast ratio against the background wins; on a tie the deep red is
    // kept.
    return KXHoverTableRowView::contrastRatio(deep, background) >= KXHoverTableRowView::contrastRatio(light, background)
               ? deep
               : light;
}

void KXAppearance::makeWarning(QWidget* widget) { follow(widget, applyWarning); }
