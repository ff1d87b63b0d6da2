#include "qt/dialog_layout.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "resources/dialog_template.h"

namespace kx7 {
namespace {

// The smallest font that a dialog too large for its screen is laid out in, and how many
// halvings the search for the largest font that fits takes.
constexpr double MIN_POINT_SIZE = 6.0;
constexpr double MIN_PIXEL_SIZE = 8.0;
constexpr int FONT_SEARCH_STEPS = 8;

// The template's frame height includes its title bar, which the window manager draws
// outside the client area.
constexpr int TITLE_BAR_UNITS = 8;

// One line of text in dialog units: the height of a combobox's selection field, which lies at
// the top of the area that the template gives the combobox and its drop-down list.
constexpr int LINE_UNITS = 8;

constexpr const char* LATIN_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int LATIN_LETTER_COUNT = 52;

constexpr bool childWindowsOnly() {
    for (const DialogItem& item : DialogItems) {
        if (item.windowClass == WindowClass::Frame) {
            return false;
        }
    }
    return true;
}

// One widget per item: the widgets are placed by their item's position in the template.
static_assert(DialogFrame.windowClass == WindowClass::Frame && childWindowsOnly());
static_assert(DialogFrame.cy > TITLE_BAR_UNITS);

int toPixels(double units, double pixelsPerUnit) {
    return static_cast<int>(std::lround(units * pixelsPerUnit));
}

// A template rectangle (lower-left origin, y upwards) in the pixels of a client area that is
// clientHeight units high (upper-left origin, y downwards). Each edge is rounded on its own,
// so that windows that meet in the template meet on the screen.
QRect toPixels(const DialogUnits& u, int clientHeight, int x, int y, int cx, int cy) {
    const int left = toPixels(x, u.x);
    const int right = toPixels(x + cx, u.x);
    const int top = toPixels(clientHeight - y - cy, u.y);
    const int bottom = toPixels(clientHeight - y, u.y);
    return QRect(left, top, right - left, bottom - top);
}

// A one-line control that needs more height than its template gives keeps its centre, so that
// its text stays level with the label beside it.
QRect grownToHeight(const QRect& rect, int height) {
    if (rect.height() >= height) {
        return rect;
    }
    return QRect(rect.left(), rect.top() - (height - rect.height()) / 2, rect.width(), height);
}

// font at factor of its size.
QFont scaledFont(const QFont& font, double factor) {
    QFont scaled = font;
    if (font.pointSizeF() > 0) {
        scaled.setPointSizeF(font.pointSizeF() * factor);
    } else {
        scaled.setPixelSize(std::max(1, static_cast<int>(font.pixelSize() * factor)));
    }
    return scaled;
}

// The smallest factor that scaledFont may take font by: down to a legible size.
double smallestFactor(const QFont& font) {
    const double smallest = font.pointSizeF() > 0 ? MIN_POINT_SIZE / font.pointSizeF()
                                                  : MIN_PIXEL_SIZE / double(font.pixelSize());
    return std::min(smallest, 1.0);
}

}  // namespace

DialogUnits unitsOf(const QFont& font) {
    const QFontMetricsF metrics(font);
    const double latin = metrics.horizontalAdvance(LATIN_LETTERS) / LATIN_LETTER_COUNT;
    return {std::min(metrics.averageCharWidth(), latin) / 4.0, metrics.height() / 8.0};
}

QMargins templateTitleBar(const QFont& font) {
    return QMargins(0, toPixels(TITLE_BAR_UNITS, unitsOf(font).y), 0, 0);
}

void layOutTemplate(QWidget* dialog, const std::vector<QWidget*>& widgets) {
    const DialogUnits u = unitsOf(dialog->font());
    const int clientHeight = DialogFrame.cy - TITLE_BAR_UNITS;
    for (std::size_t i = 0; i < DialogItems.size() && i < widgets.size(); ++i) {
        const DialogItem& item = DialogItems[i];
        QWidget* widget = widgets[i];
        QRect rect = toPixels(u, clientHeight, item.x, item.y, item.cx, item.cy);
        switch (item.windowClass) {
            case WindowClass::Static: {
                const auto* label = static_cast<QLabel*>(widget);
                const int needed = label->wordWrap() ? label->heightForWidth(rect.width())
                                                     : label->fontMetrics().height();
                rect.setHeight(std::max(rect.height(), needed));
                break;
            }
            case WindowClass::ComboBox:
                rect = toPixels(u, clientHeight, item.x, item.y + item.cy - LINE_UNITS, item.cx,
                                LINE_UNITS);
                rect = grownToHeight(rect, widget->sizeHint().height());
                break;
            case WindowClass::ListBox:
                break;
            default:
                rect = grownToHeight(rect, widget->sizeHint().height());
                break;
        }
        widget->setGeometry(rect);
    }
    dialog->setFixedSize(toPixels(u, clientHeight, 0, 0, DialogFrame.cx, clientHeight).size());
}

QPoint templatePosition(const QRect& available, const QFont& font) {
    const DialogUnits u = unitsOf(font);
    return {available.left() + toPixels(DialogFrame.x, u.x),
            available.bottom() + 1 - toPixels(DialogFrame.y + DialogFrame.cy, u.y)};
}

// Setting a font lays the controls out again, which sizes the dialog.
void fitFont(QWidget* dialog, const QFont& own, const QSize& room) {
    const auto fits = [&] {
        return dialog->width() <= room.width() && dialog->height() <= room.height();
    };
    if (dialog->font() != own) {
        dialog->setFont(own);
    }
    if (fits()) {
        return;
    }
    double fitting = smallestFactor(own);
    double tooLarge = 1.0;
    for (int step = 0; step < FONT_SEARCH_STEPS; ++step) {
        const double factor = (fitting + tooLarge) / 2;
        dialog->setFont(scaledFont(own, factor));
        if (fits()) {
            fitting = factor;
        } else {
            tooLarge = factor;
        }
    }
    dialog->setFont(scaledFont(own, fitting));
}

int dropDownLines(const DialogItem& item) {
    return std::max(1, (item.cy - LINE_UNITS) / LINE_UNITS);
}

}  // namespace kx7
