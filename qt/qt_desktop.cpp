#include "qt/qt_desktop.h"

#include <QApplication>
#include <QMessageBox>

#include <array>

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
    QMessageBox box(iconFor(style), QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text),
                    buttons->qtButtons, parent);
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
