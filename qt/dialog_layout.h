#pragma once

// The dialog template laid out in dialog units of a font, and the font fitted to a screen.
// A dialog unit is a quarter of the font's average character width across and an eighth of
// its height down; the template's windows are placed by their item's rectangle in those units.

#include <QFont>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

#include "resources/dialog_template.h"

class QWidget;

namespace kx7 {

struct DialogUnits {
    double x;  // a quarter of the average character width
    double y;  // an eighth of the character height
};

// The units of font. The average character width is the font's own, but never more than the
// average of the Latin letters, of which the template's texts are made: a font made for
// another script (a Japanese one, say) gives an average of its full-width characters, which
// would set every label far from its field.
DialogUnits unitsOf(const QFont& font);

// The template's title bar, which the window system draws above the client area, in the
// pixels of font: what stands in for the frame until the window system has framed the dialog.
QMargins templateTitleBar(const QFont& font);

// Places each of widgets, one per template item in template order, at its item's rectangle
// in dialog units of dialog's font, and makes dialog the template's size. One-line controls
// that need more height than the template gives them keep their centre; a label that wraps
// grows to show its lines; a combobox's selection field lies at the top of its template area.
void layOutTemplate(QWidget* dialog, const std::vector<QWidget*>& widgets);

// Where the template places the frame's top-left corner on the available area, whose
// lower-left corner the template's position counts from, in dialog units of font.
QPoint templatePosition(const QRect& available, const QFont& font);

// How many lines a combobox's drop-down list shows in the template's area for it.
int dropDownLines(const DialogItem& item);

// Gives dialog own font, or where the dialog (laid out again at each font change) would not
// fit room in it, the largest smaller font that lets it, down to a legible size.
void fitFont(QWidget* dialog, const QFont& own, const QSize& room);

}  // namespace kx7
