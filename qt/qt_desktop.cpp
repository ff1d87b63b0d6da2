#include "qt/qt_desktop.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QTextDocument>
#include <QTextEdit>

#include <array>
#include <cmath>
#include <memory>

#include "qt/placement.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

struct IconRow {
    std::uint16_t icon;  // the style's MB_ICONS bits
    QMessageBox::Icon qtIcon;
};

// clang-format off
//  icon              qtIcon
constexpr std::array<IconRow, 2> ICONS{{
    {MB_ICONQUESTION, QMessageBox::Question},
    {MB_ERROR,        QMessageBox::Critical},
}};
// clang-format on

struct ButtonRow {
    std::uint16_t buttons;  // the style's MB_BUTTONS bits
    QMessageBox::StandardButtons qtButtons;
    QMessageBox::StandardButton defaultButton;  // the first one
    QMessageBox::StandardButton escapeButton;
};

// clang-format off
//  buttons    qtButtons                            defaultButton     escapeButton
constexpr std::array<ButtonRow, 2> BUTTONS{{
    {MB_OK,    QMessageBox::Ok,                     QMessageBox::Ok,  QMessageBox::Ok},
    {MB_YESNO, QMessageBox::Yes | QMessageBox::No,  QMessageBox::Yes, QMessageBox::No},
}};
// clang-format on

struct ResultRow {
    QMessageBox::StandardButton qtButton;
    std::uint16_t result;
};

// clang-format off
//  qtButton           result
constexpr std::array<ResultRow, 3> RESULTS{{
    {QMessageBox::Ok,  MBID_OK},
    {QMessageBox::Yes, MBID_YES},
    {QMessageBox::No,  MBID_NO},
}};
// clang-format on

QMessageBox::Icon iconFor(std::uint16_t style) {
    for (const IconRow& row : ICONS) {
        if ((style & MB_ICONS) == row.icon) {
            return row.qtIcon;
        }
    }
    return QMessageBox::NoIcon;
}

// Room in a title bar beside its caption, in lines of the caption's font: the window menu,
// the buttons that a window manager draws and the space between them.
constexpr int TITLE_BAR_ROOM_LINES = 7;

// A message box that shows its whole text and its whole caption, centred over the program's
// dialog (or the screen, without one) and lying on the screen. Where Qt's label would cut
// the text (a long file name has no place to break a line) or make the box larger than the
// screen, the text is shown in the label's place in a read-only view, wrapped at a word
// boundary where one serves and at any character where none does, and scrolled, from the
// keyboard too, where even so it is taller than the screen.
class FittedMessageBox final : public QMessageBox {
  public:
    // frameEstimate stands in for the window system's frame until the box has been framed; a
    // title bar when it is empty.
    FittedMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                     QWidget* parent, QWidget* over, const QMargins& frameEstimate)
        : QMessageBox(icon, title, text, buttons, parent),
          over_(over),
          frameEstimate_(frameEstimate.isNull() ? titleBarOf(this) : frameEstimate) {
        new FramePlacer(this, [this] { fit(); });
    }

  protected:
    // Qt sizes the box when it is shown and at every layout request, for its label: once
    // the text is in the view, the box keeps the size that fits it.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && view_ != nullptr) {
            const bool result = QDialog::event(event);
            fit();
            return result;
        }
        const bool result = QMessageBox::event(event);
        if (event->type() == QEvent::LayoutRequest && isVisible()) {
            fit();
        }
        return result;
    }
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        fit();
        if (view_ != nullptr) {
            focusView();
        }
    }

  private:
    void fit();
    bool labelCutsOrOverflows(const QLabel* label, const QSize& room) const;
    void showTextInView(QLabel* label);
    int captionWidth() const;
    // After the box has given the focus to its default button, as it does when shown.
    void focusView() {
        QMetaObject::invokeMethod(
            view_, [view = view_] { view->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    void place(const QRect& available, const QMargins& frame);

    QPointer<QWidget> over_;
    QMargins frameEstimate_;
    QTextEdit* view_ = nullptr;
    QSize aroundText_;       // the box less the text's cell
    int labelBoxWidth_ = 0;  // the width that Qt gave the box for its label
};

// The caption in the bold face that title bars use, and the title bar's room beside it.
int FittedMessageBox::captionWidth() const {
    QFont caption = font();
    caption.setBold(true);
    const QFontMetrics metrics(caption);
    return metrics.horizontalAdvance(windowTitle()) + TITLE_BAR_ROOM_LINES * metrics.height();
}

// Centred over the dialog's frame, or the area, and moved onto the area as little as it takes.
void FittedMessageBox::place(const QRect& available, const QMargins& frame) {
    QRect wanted = frameRectOf(this, frame);
    const bool overDialog = over_ != nullptr && over_->isVisible();
    wanted.moveCenter(overDialog ? frameRectOf(over_, frameMarginsOf(over_, frame)).center()
                                 : available.center());
    placeFrameAt(this, placedOn(available, wanted), frame);
}

void FittedMessageBox::fit() {
    const QRect available = availableAreaOf(this);
    const QMargins frame = frameMarginsOf(this, frameEstimate_);
    const QSize room = available.size().shrunkBy(frame);
    const int wide = std::min(captionWidth(), room.width());
    if (view_ == nullptr) {
        auto* label = findChild<QLabel*>("qt_msgbox_label");
        if (label == nullptr || !labelCutsOrOverflows(label, room)) {
            if (width() < wide) {
                setFixedWidth(wide);
            }
            place(available, frame);
            return;
        }
        showTextInView(label);
    }
    const int width = std::min(std::max(labelBoxWidth_, wide), room.width());
    const int textWidth = width - aroundText_.width();
    const std::unique_ptr<QTextDocument> probe(view_->document()->clone());
    probe->setTextWidth(textWidth);
    const int textHeight = static_cast<int>(std::ceil(probe->size().height()));
    const int height = std::min(aroundText_.height() + textHeight, room.height());
    setFixedSize(width, height);
    place(available, frame);
}

bool FittedMessageBox::labelCutsOrOverflows(const QLabel* label, const QSize& room) const {
    if (width() > room.width() || height() > room.height()) {
        return true;
    }
    layout()->activate();
    const QRect cell = label->contentsRect();
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, cell.width(), QWIDGETSIZE_MAX), Qt::TextWordWrap, label->text());
    return needed.width() > cell.width() || needed.height() > cell.height();
}

void FittedMessageBox::showTextInView(QLabel* label) {
    layout()->activate();
    aroundText_ = size() - label->size();
    labelBoxWidth_ = this->width();
    view_ = new QTextEdit(this);
    view_->setPlainText(label->text());
    view_->setReadOnly(true);
    // Without a keyboard caret, the arrows and Page Down scroll the text itself.
    view_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->document()->setDocumentMargin(0);
    QPalette palette = view_->palette();
    palette.setBrush(QPalette::Base, this->palette().window());
    view_->setPalette(palette);
    view_->setFocusPolicy(Qt::StrongFocus);
    delete layout()->replaceWidget(label, view_);
    label->hide();
    if (isVisible()) {
        focusView();
    }
}

}  // namespace

std::string QtDesktop::loadString(ResourceId id, std::size_t bufferSize) {
    return loadText(stringTable(), id, bufferSize);
}

std::string QtDesktop::loadMessage(ResourceId id, std::size_t bufferSize) {
    return loadText(messageTable(), id, bufferSize);
}

void QtDesktop::alarm() {
    QApplication::beep();
}

std::uint16_t QtDesktop::messageBox(Owner owner, const std::string& text,
                                    const std::string& caption, std::uint16_t /*windowId*/,
                                    std::uint16_t style) {
    const ButtonRow* buttons = nullptr;
    for (const ButtonRow& row : BUTTONS) {
        if ((style & MB_BUTTONS) == row.buttons) {
            buttons = &row;
        }
    }
    if (buttons == nullptr) {
        return MBID_ERROR;
    }

    QWidget* parent = owner == Owner::Dialog ? dialog_.data() : nullptr;
    // Until the window system has framed the box, it is taken to frame it as the dialog.
    const QMargins frame = dialog_ ? frameMarginsOf(dialog_, titleBarOf(dialog_)) : QMargins();
    FittedMessageBox box(iconFor(style), QString::fromLocal8Bit(caption),
                         QString::fromLocal8Bit(text), buttons->qtButtons, parent, dialog_, frame);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(buttons->defaultButton);
    box.setEscapeButton(buttons->escapeButton);
    box.exec();

    const auto clicked = box.standardButton(box.clickedButton());
    for (const ResultRow& row : RESULTS) {
        if (clicked == row.qtButton) {
            return row.result;
        }
    }
    return MBID_ERROR;
}

}  // namespace kx7
