/*
 * Reads the help library once as UTF-8 HTML and shows it in a browser window scrolled to a panel's
 * anchor. create returns nothing when the file cannot be opened or fully read. The first showPanel
 * creates the window as a child of whatever owner is associated at that moment, and later calls
 * reuse it. The QPointer turns null if the window is destroyed along with its owner, so the next
 * request creates it again.
 */
#include "qt/help_instance.h"

#include <QFile>
#include <QFontMetrics>
#include <QKeySequence>
#include <QShortcut>

namespace kx7 {
namespace {

// The help window's size in average characters and lines of its font.
constexpr int WINDOW_COLUMNS = 72;
// With an average character width of 7 pixels and a line height of 16, the window opens at 504 by
// 448.
constexpr int WINDOW_LINES = 28;

}  // namespace

// Qt::Window makes the browser a top-level window even though it has an owner; links are not
// opened outside it.
HelpWindow::HelpWindow(const QString& title, const QString& html, QWidget* owner)
    : QTextBrowser(owner) {
    setWindowFlags(Qt::Window);
    setWindowTitle(title);
    setOpenExternalLinks(false);
    setHtml(html);
    const QFontMetrics metrics(font());
    resize(metrics.averageCharWidth() * WINDOW_COLUMNS, metrics.height() * WINDOW_LINES);

    // Escape closes the window but keeps the widget, so the next showPanel shows it again.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

// raise and activateWindow bring an already open window in front again.
void HelpWindow::showPanel(std::uint16_t panel) {
    panel_ = panel;
    show();
    raise();
    activateWindow();
    // After show: the anchor's place depends on the width the document is laid out for.
    scrollToAnchor(QString::number(panel));
}

std::unique_ptr<HelpInstance> HelpInstance::create(const HelpInit& init) {
    QFile library(QFile::decodeName(QByteArray::fromStdString(init.libraryPath)));
    if (!library.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    const QByteArray content = library.readAll();
    if (library.error() != QFileDevice::NoError) {
        return nullptr;
    }
    return std::unique_ptr<HelpInstance>(
        new HelpInstance(QString::fromLocal8Bit(init.windowTitle), QString::fromUtf8(content)));
}

// If the owner has already deleted the window, the pointer is null and the delete does nothing.
HelpInstance::~HelpInstance() {
    delete window_.data();
}

void HelpInstance::showPanel(std::uint16_t panel) {
    if (window_.isNull()) {
        // owner_ is read only here, so a later associate does not move a window that already
        // exists.
        window_ = new HelpWindow(title_, html_, owner_.data());
    }
    window_->showPanel(panel);
}

}  // namespace kx7
