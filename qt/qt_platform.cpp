#include "qt/qt_platform.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "qt/display_check.h"
#include "resources/help_tables.h"

namespace kx7 {
namespace {

// What Qt says while the application object is made. Where its window system does not start
// (a display that answers but refuses the program, say), Qt ends the process with an abort
// and lines of its own; the program ends with one line and its exit code instead. After a
// good start, what Qt said is passed on as it would have been.
struct StartMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<StartMessage>* heldMessages = nullptr;

// The X library writes some of its complaints straight to standard error; they are held in
// a file of their own while the application object is made.
class HeldStandardError {
  public:
    HeldStandardError() : held_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        if (held_ == nullptr || saved_ < 0 || dup2(fileno(held_), STDERR_FILENO) < 0) {
            restore();
        }
    }
    ~HeldStandardError() { passOn(); }
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Standard error as it was; what was held is dropped.
    void restore() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
        }
    }
    // Standard error as it was, and what was held written to it.
    void passOn() {
        const bool held = saved_ >= 0;
        restore();
        if (held_ == nullptr) {
            return;
        }
        if (held) {
            std::rewind(held_);
            char buffer[4096];
            std::size_t length;
            while ((length = std::fread(buffer, 1, sizeof buffer, held_)) > 0) {
                std::fwrite(buffer, 1, length, stderr);
            }
        }
        std::fclose(held_);
        held_ = nullptr;
    }

  private:
    std::FILE* held_;
    int saved_;
};
HeldStandardError* heldStandardError = nullptr;

void holdStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        QString reason;
        for (const StartMessage& held : *heldMessages) {
            if (held.type != QtDebugMsg && held.type != QtInfoMsg) {
                reason = held.text.section(u'\n', 0, 0);
            }
        }
        heldStandardError->restore();
        std::fprintf(stderr, "%s\n", failedStartMessage(reason.toStdString()).c_str());
        std::_Exit(EXIT_NO_DISPLAY);
    }
    heldMessages->push_back({type, context.category, text});
}

std::unique_ptr<QApplication> startApplication(int& argc, char** argv) {
    std::vector<StartMessage> held;
    heldMessages = &held;
    HeldStandardError standardError;
    heldStandardError = &standardError;
    const QtMessageHandler previous = qInstallMessageHandler(holdStartMessage);
    auto application = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    standardError.passOn();
    heldStandardError = nullptr;
    heldMessages = nullptr;
    for (const StartMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return application;
}

}  // namespace

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    help_.reset();
    dialog_.reset();
    application_.reset();
}

Desktop& QtPlatform::initialize() {
    if (QApplication::instance() == nullptr) {
        application_ = startApplication(argc_, argv_);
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
