#include "qt/qt_dialog_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>
#include <thread>

#include "qt/dialog_layout.h"
#include "qt/entry_field.h"
#include "qt/placement.h"
#include "qt/window_manager_close.h"
#include "resources/dialog_template.h"
#include "resources/first_state.h"
#include "resources/text_resources.h"

namespace kx7 {
namespace {

// Item data: the handle attached with setItemHandle, and the item's text as inserted, so that
// sorting and reading back work on the bytes the program gave.
constexpr int HANDLE_ROLE = Qt::UserRole;
constexpr int BYTES_ROLE = Qt::UserRole + 1;

// An entry field takes this many bytes until the procedure sets its limit.
constexpr int DEFAULT_TEXT_LIMIT = 32;

std::string cut(const std::string& bytes, std::size_t bufferSize) {
    return bytes.substr(0, bufferSize > 0 ? std::min(bytes.size(), bufferSize - 1) : 0);
}

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString textOf(const DialogItem& item) {
    return QString::fromLocal8Bit(item.text);
}

// A control's text as a screen reader speaks it: without the mark of the mnemonic, the "&"
// before its letter ("&&" stands for "&" itself).
QString withoutMnemonic(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;
        }
        plain += text[i];
    }
    return plain;
}

QLabel* makeLabel(const DialogItem& item, QWidget* parent) {
    auto* label = new QLabel(textOf(item), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap((item.style & DT_WORDBREAK) != 0);
    return label;
}

QComboBox* makeComboBox(const DialogItem& item, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setMaxVisibleItems(dropDownLines(item));
    return combo;
}

QListWidget* makeListBox(const DialogItem& item, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setSelectionMode((item.style & LS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                         : QAbstractItemView::SingleSelection);
    return list;
}

QLineEdit* makeEntryField(const DialogItem& item, QWidget* parent, LocaleText& localeText) {
    auto* field = new QLineEdit(parent);
    field->setValidator(new EntryFieldValidator(field, localeText, DEFAULT_TEXT_LIMIT));
    field->setText(textOf(item));
    return field;
}

QCheckBox* makeCheckBox(const DialogItem& item, QWidget* parent) {
    return new QCheckBox(textOf(item), parent);
}

EntryFieldValidator* validatorOf(QWidget* widget) {
    auto* field = qobject_cast<QLineEdit*>(widget);
    return field != nullptr
               ? dynamic_cast<EntryFieldValidator*>(const_cast<QValidator*>(field->validator()))
               : nullptr;
}

Qt::FocusPolicy focusPolicyFor(std::uint32_t style) {
    int policy = Qt::NoFocus;
    if (style & WS_TABSTOP) {
        policy |= Qt::TabFocus;
    }
    if (!(style & BS_NOPOINTERFOCUS)) {
        policy |= Qt::ClickFocus;
    }
    return static_cast<Qt::FocusPolicy>(policy);
}

int itemCount(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->count();
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        return list->count();
    }
    return -1;
}

QVariant itemData(QWidget* widget, int index, int role) {
    if (index < 0 || index >= itemCount(widget)) {
        return {};
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->itemData(index, role);
    }
    return qobject_cast<QListWidget*>(widget)->item(index)->data(role);
}

// Centres the file dialogs that owner opens over owner, in owner's font (which is smaller on
// a screen too small for its own), on the available area of the screen and no larger than
// that area.
class CentredOver final : public QObject {
  public:
    explicit CentredOver(QWidget* owner) : owner_(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QFileDialog*>(watched);
        if (window == nullptr || window->parent() != owner_) {
            return false;
        }
        if (event->type() == QEvent::Show && window != placed_) {
            placed_ = window;
            if (window->font() != owner_->font()) {
                window->setFont(owner_->font());
                window->resize(window->sizeHint());
            }
            centre(window);
            new FramePlacer(window, [this, window] { centre(window); });
        } else if (event->type() == QEvent::Resize && !event->spontaneous() && window == placed_ &&
                   window->isVisible()) {
            centre(window);  // the dialog settling its size, not the user resizing it
        }
        return false;
    }

  private:
    void centre(QWidget* window) const {
        const QRect available = availableAreaOf(owner_);
        // Until the window system has framed the window, it is taken to frame it as owner.
        const QMargins frame = frameMarginsOf(window, frameMarginsOf(owner_, titleBarOf(owner_)));
        const QSize room = available.size().shrunkBy(frame);
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
        QRect rect(QPoint(), window->size().grownBy(frame));
        rect.moveCenter(frameRectOf(owner_, frameMarginsOf(owner_, frame)).center());
        placeFrameAt(window, placedOn(available, rect), frame);
    }

    QWidget* owner_;
    QPointer<QWidget> placed_;  // the file dialog placed when it was shown
};

}  // namespace

QtDialogWindow::QtDialogWindow(Desktop& desktop, DialogProcedure procedure, const CodeSet& codeSet,
                               QWidget* parent)
    : QDialog(parent), desktop_(desktop), procedure_(std::move(procedure)), localeText_(codeSet) {
    setWindowTitle(QString::fromLocal8Bit(DialogFrame.text));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createControls();
    placeControls();
    new FramePlacer(this, [this] { placeOnScreen(); });

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { dispatch(Help{focusedControl()}); });
    windowManagerClose_ = std::make_unique<WindowManagerClose>(
        this, [this] { return !ending_ && isVisible(); }, [this] { closeRequested(); });
}

QtDialogWindow::~QtDialogWindow() = default;

void QtDialogWindow::createControls() {
    Enrolment enrolment;
    for (const DialogItem& item : DialogItems) {
        enroll(makeWidget(item), item, enrolment);
    }
}

QWidget* QtDialogWindow::makeWidget(const DialogItem& item) {
    switch (item.windowClass) {
        case WindowClass::Static:
            return makeLabel(item, this);
        case WindowClass::ComboBox: {
            auto* combo = makeComboBox(item, this);
            connect(combo, &QComboBox::currentIndexChanged, this, [this, id = item.id] {
                dispatch(ControlNotify{id, CBN_LBSELECT});
            });
            return combo;
        }
        case WindowClass::ListBox:
            return makeListBox(item, this);
        case WindowClass::EntryField:
            return makeEntryField(item, this, localeText_);
        case WindowClass::Button:
            if (item.style & BS_AUTOCHECKBOX) {
                return makeCheckBox(item, this);
            }
            return makePushButton(item);
        case WindowClass::Frame:
            break;
    }
    return nullptr;
}

QPushButton* QtDialogWindow::makePushButton(const DialogItem& item) {
    auto* button = new QPushButton(textOf(item), this);
    button->setDefault((item.style & BS_DEFAULT) != 0);
    // Enter presses a push button that has the focus, and the default one otherwise.
    button->setAutoDefault(true);
    if (item.style & BS_HELP) {
        connect(button, &QPushButton::clicked, this, [this] { dispatch(Help{focusedControl()}); });
    } else {
        connect(button, &QPushButton::clicked, this,
                [this, id = item.id] { dispatch(Command{id}); });
    }
    return button;
}

// A label names the control after it, for the keyboard and for screen readers; WS_GROUP,
// on a label as on a control, starts the group that the arrow keys move within.
void QtDialogWindow::enroll(QWidget* widget, const DialogItem& item, Enrolment& enrolment) {
    templateOrder_.push_back(widget);
    if (item.style & WS_GROUP) {
        enrolment.groupStarts = true;
    }
    if (item.windowClass == WindowClass::Static) {
        enrolment.label = static_cast<QLabel*>(widget);
        return;
    }

    widget->setFocusPolicy(focusPolicyFor(item.style));
    if (item.id != ID_NONE) {
        controls_[item.id] = widget;
    }
    if (enrolment.label != nullptr) {
        enrolment.label->setBuddy(widget);
        widget->setAccessibleName(withoutMnemonic(enrolment.label->text()));
        enrolment.label = nullptr;
    }
    if (enrolment.previous != nullptr) {
        setTabOrder(enrolment.previous, widget);
    }
    enrolment.previous = widget;
    if (enrolment.groupStarts) {
        groups_.emplace_back();
        enrolment.groupStarts = false;
    }
    groups_.back().push_back(widget);
    if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
        widget->installEventFilter(this);
    }
}

void QtDialogWindow::placeControls() {
    layOutTemplate(this, templateOrder_);
}

// The template places the frame's lower-left corner relative to the desktop's. Where that
// frame would not lie wholly on the screen's available area, the dialog is laid out in the
// largest smaller font that lets it (down to a legible size), and moved as little as it takes
// to lie on the area.
void QtDialogWindow::placeOnScreen() {
    const QRect available = availableAreaOf(this);
    if (available.isEmpty()) {
        return;
    }
    if (!ownFont_) {
        ownFont_ = font();
    }
    // Until the window system has framed the window, the template's title bar stands in
    // for the frame.
    const QMargins frame = frameMarginsOf(this, templateTitleBar(*ownFont_));
    fitFont(this, *ownFont_, available.size().shrunkBy(frame));
    const QRect wanted(templatePosition(available, font()), size().grownBy(frame));
    placeFrameAt(this, placedOn(available, wanted), frame);
}

void QtDialogWindow::initialize() {
    dispatch(InitDialog{});
}

QWidget* QtDialogWindow::control(ControlId id) const {
    auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

// A close that arrives while the procedure is busy with a message (a save, a box, the file
// dialog) waits until it is done, and then ends the dialog.
void QtDialogWindow::dispatch(const DialogMessage& message) {
    if (std::holds_alternative<Close>(message) && busy_ > 0) {
        closePending_ = true;
        return;
    }
    ++busy_;
    if (procedure_ != nullptr) {
        procedure_(*this, message);
    } else {
        defaultProcedure(message);
    }
    --busy_;
    if (busy_ == 0 && closePending_ && !ending_) {
        closePending_ = false;
        post(Close{});
    }
}

ControlId QtDialogWindow::focusedControl() const {
    for (const QWidget* widget = focusWidget(); widget != nullptr && widget != this;
         widget = widget->parentWidget()) {
        for (const auto& [id, control] : controls_) {
            if (control == widget) {
                return id;
            }
        }
    }
    return DLG_RESPONSE;
}

int QtDialogWindow::insertItem(ControlId id, int position, const std::string& text) {
    QWidget* widget = control(id);
    const int count = itemCount(widget);
    if (count < 0) {
        return LIT_ERROR;
    }
    const QByteArray bytes = bytesOf(text);
    int index = count;
    if (position == LIT_SORTASCENDING) {
        index = 0;
        while (index < count && !(bytes < itemData(widget, index, BYTES_ROLE).toByteArray())) {
            ++index;
        }
    } else if (position >= 0 && position < count) {
        index = position;
    }

    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Qt selects the first item put into an empty combobox, and moves the selection index
        // along with its item; neither is a change of the selection.
        const QSignalBlocker blocker(combo);
        const bool noneSelected = combo->currentIndex() < 0;
        combo->insertItem(index, localeText_.fromBytes(text));
        combo->setItemData(index, bytes, BYTES_ROLE);
        if (noneSelected) {
            combo->setCurrentIndex(-1);
        }
    } else {
        auto* item = new QListWidgetItem(localeText_.fromBytes(text));
        item->setData(BYTES_ROLE, bytes);
        qobject_cast<QListWidget*>(widget)->insertItem(index, item);
    }
    return index;
}

bool QtDialogWindow::setItemHandle(ControlId id, int index, std::uint32_t handle) {
    QWidget* widget = control(id);
    if (index < 0 || index >= itemCount(widget)) {
        return false;
    }
    const QVariant value = QVariant::fromValue<quint32>(handle);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setItemData(index, value, HANDLE_ROLE);
    } else {
        qobject_cast<QListWidget*>(widget)->item(index)->setData(HANDLE_ROLE, value);
    }
    return true;
}

std::uint32_t QtDialogWindow::queryItemHandle(ControlId id, int index) {
    return itemData(control(id), index, HANDLE_ROLE).value<quint32>();
}

int QtDialogWindow::querySelection(ControlId id, int after) {
    QWidget* widget = control(id);
    const int first = after == LIT_FIRST ? 0 : after + 1;
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        return combo->currentIndex() >= first ? combo->currentIndex() : LIT_NONE;
    }
    if (auto* list = qobject_cast<QListWidget*>(widget)) {
        for (int i = std::max(first, 0); i < list->count(); ++i) {
            if (list->item(i)->isSelected()) {
                return i;
            }
        }
    }
    return LIT_NONE;
}

std::string QtDialogWindow::queryItemText(ControlId id, int index, std::size_t bufferSize) {
    return cut(itemData(control(id), index, BYTES_ROLE).toByteArray().toStdString(), bufferSize);
}

void QtDialogWindow::deleteAll(ControlId id) {
    QWidget* widget = control(id);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->clear();
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        list->clear();
    }
}

bool QtDialogWindow::queryCheck(ControlId id) {
    auto* box = qobject_cast<QCheckBox*>(control(id));
    return box != nullptr && box->isChecked();
}

std::string QtDialogWindow::queryText(ControlId id, std::size_t bufferSize) {
    QWidget* widget = control(id);
    QString text;
    if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        text = field->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        text = button->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        text = combo->currentText();
    }
    return cut(localeText_.toBytes(text), bufferSize);
}

void QtDialogWindow::setFocus(ControlId id) {
    if (QWidget* widget = control(id)) {
        widget->setFocus(Qt::OtherFocusReason);
    }
}

void QtDialogWindow::post(ControlId id, const ControlMessage& message) {
    QMetaObject::invokeMethod(
        this, [this, id, message] { handlePosted(id, message); }, Qt::QueuedConnection);
}

void QtDialogWindow::post(const DialogMessage& message) {
    QMetaObject::invokeMethod(
        this, [this, message] { dispatch(message); }, Qt::QueuedConnection);
}

void QtDialogWindow::handlePosted(ControlId id, const ControlMessage& message) {
    QWidget* widget = control(id);
    if (const auto* select = std::get_if<SelectItem>(&message)) {
        if (select->index < 0 || select->index >= itemCount(widget)) {
            return;
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (select->select) {
                combo->setCurrentIndex(select->index);
            } else if (combo->currentIndex() == select->index) {
                combo->setCurrentIndex(-1);
            }
        } else {
            qobject_cast<QListWidget*>(widget)->item(select->index)->setSelected(select->select);
        }
    } else if (const auto* limit = std::get_if<SetTextLimit>(&message)) {
        // The core reads the field into a path buffer: the field holds no more than the
        // buffer's text, so that what the user sees is what the core gets, never cut later.
        if (auto* validator = validatorOf(widget)) {
            validator->setByteLimit(
                std::min(limit->limit, static_cast<int>(DIRECTORY_FIELD_LIMIT)));
        }
    } else if (const auto* check = std::get_if<SetCheck>(&message)) {
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            box->setChecked(check->state != 0);
        }
    }
}

bool QtDialogWindow::defaultProcedure(const DialogMessage& message) {
    if (std::holds_alternative<Close>(message)) {
        ending_ = true;
        done(0);
    } else if (const auto* help = std::get_if<Help>(&message); help && helpHandler_) {
        helpHandler_(help->control);
    }
    return false;
}

std::optional<std::string> QtDialogWindow::fileDialog(const FileDialogRequest& request) {
    CentredOver centred(this);
    if (request.flags & FDS_CENTER) {
        qApp->installEventFilter(&centred);
    }
    const QString name = QFileDialog::getSaveFileName(
        this, localeText_.fromBytes(request.title), QFile::decodeName(bytesOf(request.initialName)),
        QString(), nullptr, QFileDialog::DontConfirmOverwrite);
    qApp->removeEventFilter(&centred);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(QDir::toNativeSeparators(name)).toStdString();
}

// The work runs on a thread of its own while a local event loop keeps the dialog drawn;
// input waits in the queue until the work is done, so the procedure is not entered again.
void QtDialogWindow::runAside(const std::function<void()>& work) {
    // Input is ignored meanwhile, which the pointer shows over every window of the program.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QEventLoop loop;
    std::thread worker([&work, &loop] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QGuiApplication::restoreOverrideCursor();
}

void QtDialogWindow::reject() {
    dispatch(Command{DID_CANCEL});
}

void QtDialogWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        placeOnScreen();
    }
    QDialog::showEvent(event);
}

void QtDialogWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        for (const DialogItem& item : DialogItems) {
            QWidget* button = control(item.id);
            if ((item.style & BS_DEFAULT) && button != nullptr && button->isVisible()) {
                if (button->isEnabled()) {
                    dispatch(Command{item.id});
                }
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void QtDialogWindow::closeEvent(QCloseEvent* event) {
    if (ending_ || !isVisible()) {
        event->accept();
        return;
    }
    event->ignore();
    closeRequested();
}

// The window manager's close asks the procedure, which ends the dialog through the default
// procedure; while the procedure is busy (a save, a box, the file dialog), once it is done.
void QtDialogWindow::closeRequested() {
    if (busy_ > 0) {
        closePending_ = true;
    } else {
        post(Close{});
    }
}

void QtDialogWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        placeControls();
    }
    QDialog::changeEvent(event);
}

bool QtDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_Left:
                case Qt::Key_Up:
                    return moveFocusInGroup(static_cast<QWidget*>(watched), false);
                case Qt::Key_Right:
                case Qt::Key_Down:
                    return moveFocusInGroup(static_cast<QWidget*>(watched), true);
                default:
                    break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The arrow keys move the focus among the controls of a group, round the group's end; this is
// how "Exit" and "Help", which have no Tab stop, are reached from "Save...".
bool QtDialogWindow::moveFocusInGroup(QWidget* from, bool forward) {
    for (const auto& group : groups_) {
        const auto at = std::find(group.begin(), group.end(), from);
        if (at == group.end()) {
            continue;
        }
        const auto size = static_cast<std::ptrdiff_t>(group.size());
        std::ptrdiff_t index = at - group.begin();
        for (std::ptrdiff_t step = 1; step < size; ++step) {
            index = (index + (forward ? 1 : size - 1)) % size;
            QWidget* next = group[static_cast<std::size_t>(index)];
            if (next->isEnabled() && next->isVisible()) {
                next->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
        return false;
    }
    return false;
}

}  // namespace kx7
