#include "qt/qt_platform.h"

#include <QDir>
#include <QFile>

#include <clocale>

#include "resources/help_tables.h"

namespace kx7 {

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    help_.reset();
    dialog_.reset();
    application_.reset();
}

Desktop& QtPlatform::initialize() {
    if (QApplication::instance() == nullptr) {
        application_ = std::make_unique<QApplication>(argc_, argv_);
    }
    // Constructing the application set the whole locale from the environment; numbers are
    // formatted as in the "C" locale whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    return desktop_;
}

// Qt's event queue comes with the application object.
void QtPlatform::createMessageQueue() {}

std::optional<std::string> QtPlatform::executablePath() {
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(QDir::toNativeSeparators(path)).toStdString();
}

bool QtPlatform::createHelpInstance(const HelpInit& init) {
    help_ = HelpInstance::create(init);
    return help_ != nullptr;
}

DialogWindow& QtPlatform::loadDialog(DialogProcedure procedure, const CodeSet& codeSet) {
    dialog_ = std::make_unique<QtDialogWindow>(desktop_, procedure, codeSet);
    desktop_.setDialogWindow(dialog_.get());
    dialog_->initialize();
    return *dialog_;
}

// A window of its own (not a dialog of another window) is what task bars and window lists
// show, under its title.
void QtPlatform::addSwitchEntry(const SwitchEntry& entry) {
    if (!entry.visible) {
        return;
    }
    dialog_->setWindowFlags((dialog_->windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    if (!entry.title.empty()) {
        dialog_->setWindowIconText(QString::fromLocal8Bit(entry.title));
    }
}

void QtPlatform::associateHelpInstance() {
    help_->associate(dialog_.get());
    dialog_->setHelpHandler([help = help_.get()](ControlId control) {
        if (const auto panel = helpPanelFor(DLG_RESPONSE, control)) {
            help->showPanel(*panel);
        }
    });
}

void QtPlatform::processDialog() {
    dialog_->exec();
}

void QtPlatform::destroyHelpInstance() {
    if (dialog_) {
        dialog_->setHelpHandler(nullptr);
    }
    help_.reset();
}

// The dialog belongs to the thread's queue and goes with it.
void QtPlatform::destroyMessageQueue() {
    desktop_.setDialogWindow(nullptr);
    dialog_.reset();
}

void QtPlatform::terminate() {
    application_.reset();
}

}  // namespace kx7
