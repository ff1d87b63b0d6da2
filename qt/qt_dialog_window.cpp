#include "qt/qt_dialog_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <thread>

#include "resources/dialog_template.h"

namespace kx7 {
namespace {

// Item data: the handle attached with setItemHandle, and the item's text as inserted, so that
// sorting and reading back work on the bytes the program gave.
constexpr int HANDLE_ROLE = Qt::UserRole;
constexpr int BYTES_ROLE = Qt::UserRole + 1;

// An entry field takes this many characters until the procedure sets its limit.
constexpr int DEFAULT_TEXT_LIMIT = 32;

// The template's frame height includes its title bar, which the window manager draws
// outside the client area.
constexpr int TITLE_BAR_UNITS = 8;

// One line of text in dialog units: the height of a combobox's selection field, which lies at
// the top of the area that the template gives the combobox and its drop-down list.
constexpr int LINE_UNITS = 8;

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

struct DialogUnits {
    double x;  // a quarter of the average character width
    double y;  // an eighth of the character height
};

DialogUnits unitsOf(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.averageCharWidth() / 4.0, metrics.height() / 8.0};
}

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

std::string cut(const QByteArray& bytes, std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    const auto length = std::min(static_cast<std::size_t>(bytes.size()), bufferSize - 1);
    return std::string(bytes.constData(), length);
}

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// A one-line field holds no line break: pasted text loses its CR and LF characters, which
// would otherwise end the FILE line of the response file early.
void dropLineBreaks(QLineEdit* field, const QString& text) {
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    if (std::none_of(text.begin(), text.end(), isBreak)) {
        return;
    }
    const int cursor = field->cursorPosition();
    const auto before = std::count_if(text.begin(), text.begin() + cursor, isBreak);
    QString kept = text;
    kept.removeIf(isBreak);
    field->setText(kept);
    field->setCursorPosition(cursor - static_cast<int>(before));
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

}  // namespace

QtDialogWindow::QtDialogWindow(Desktop& desktop, DialogProcedure procedure, QWidget* parent)
    : QDialog(parent), desktop_(desktop), procedure_(std::move(procedure)) {
    setWindowTitle(QString::fromLocal8Bit(DialogFrame.text));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    createControls();
    placeControls();

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { dispatch(Help{focusedControl()}); });
}

void QtDialogWindow::createControls() {
    QWidget* previous = nullptr;
    QLabel* pendingLabel = nullptr;
    for (const DialogItem& item : DialogItems) {
        const QString text = QString::fromLocal8Bit(item.text);
        QWidget* widget = nullptr;
        switch (item.windowClass) {
            case WindowClass::Static: {
                auto* label = new QLabel(text, this);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setWordWrap((item.style & DT_WORDBREAK) != 0);
                pendingLabel = label;
                widget = label;
                break;
            }
            case WindowClass::ComboBox: {
                auto* combo = new QComboBox(this);
                combo->setMaxVisibleItems(std::max(1, (item.cy - LINE_UNITS) / LINE_UNITS));
                connect(combo, &QComboBox::currentIndexChanged, this, [this, id = item.id] {
                    dispatch(ControlNotify{id, CBN_LBSELECT});
                });
                widget = combo;
                break;
            }
            case WindowClass::ListBox: {
                auto* list = new QListWidget(this);
                list->setSelectionMode((item.style & LS_MULTIPLESEL)
                                           ? QAbstractItemView::MultiSelection
                                           : QAbstractItemView::SingleSelection);
                widget = list;
                break;
            }
            case WindowClass::EntryField: {
                auto* field = new QLineEdit(this);
                field->setMaxLength(DEFAULT_TEXT_LIMIT);
                field->setText(text);
                connect(field, &QLineEdit::textEdited, field,
                        [field](const QString& edited) { dropLineBreaks(field, edited); });
                widget = field;
                break;
            }
            case WindowClass::Button: {
                if (item.style & BS_AUTOCHECKBOX) {
                    widget = new QCheckBox(text, this);
                    break;
                }
                auto* button = new QPushButton(text, this);
                button->setDefault((item.style & BS_DEFAULT) != 0);
                button->setAutoDefault((item.style & BS_DEFAULT) != 0);
                if (item.style & BS_HELP) {
                    connect(button, &QPushButton::clicked, this,
                            [this] { dispatch(Help{focusedControl()}); });
                } else {
                    connect(button, &QPushButton::clicked, this, [this, id = item.id] {
                        dispatch(Command{id});
                    });
                }
                widget = button;
                break;
            }
            case WindowClass::Frame:
                break;
        }
        if (widget == nullptr) {
            continue;
        }
        templateOrder_.push_back(widget);
        if (item.windowClass == WindowClass::Static) {
            continue;
        }

        widget->setFocusPolicy(focusPolicyFor(item.style));
        if (item.id != ID_NONE) {
            controls_[item.id] = widget;
        }
        if (pendingLabel != nullptr) {
            pendingLabel->setBuddy(widget);
            pendingLabel = nullptr;
        }
        if (previous != nullptr) {
            setTabOrder(previous, widget);
        }
        previous = widget;
        if (groups_.empty() || (item.style & WS_GROUP)) {
            groups_.emplace_back();
        }
        groups_.back().push_back(widget);
        if (qobject_cast<QAbstractButton*>(widget) != nullptr) {
            widget->installEventFilter(this);
        }
    }
}

void QtDialogWindow::placeControls() {
    const DialogUnits u = unitsOf(font());
    const int clientHeight = DialogFrame.cy - TITLE_BAR_UNITS;
    for (std::size_t i = 0; i < DialogItems.size(); ++i) {
        const DialogItem& item = DialogItems[i];
        QWidget* widget = templateOrder_[i];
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
    setFixedSize(toPixels(u, clientHeight, 0, 0, DialogFrame.cx, clientHeight).size());

    // The template places the frame's lower-left corner relative to the desktop's.
    if (QScreen* screen = this->screen()) {
        const QRect desktop = screen->availableGeometry();
        move(desktop.left() + toPixels(DialogFrame.x, u.x),
             desktop.bottom() + 1 - toPixels(DialogFrame.y + DialogFrame.cy, u.y));
    }
}

void QtDialogWindow::initialize() {
    dispatch(InitDialog{});
}

QWidget* QtDialogWindow::control(ControlId id) const {
    auto found = controls_.find(id);
    return found != controls_.end() ? found->second : nullptr;
}

void QtDialogWindow::dispatch(const DialogMessage& message) {
    if (procedure_ != nullptr) {
        procedure_(*this, message);
    } else {
        defaultProcedure(message);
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
        combo->insertItem(index, QString::fromLocal8Bit(bytes));
        combo->setItemData(index, bytes, BYTES_ROLE);
        if (noneSelected) {
            combo->setCurrentIndex(-1);
        }
    } else {
        auto* item = new QListWidgetItem(QString::fromLocal8Bit(bytes));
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
    return cut(itemData(control(id), index, BYTES_ROLE).toByteArray(), bufferSize);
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
    return cut(text.toLocal8Bit(), bufferSize);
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
        if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            field->setMaxLength(std::max(limit->limit, 0));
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
    const QString name =
        QFileDialog::getSaveFileName(this, QString::fromLocal8Bit(request.title),
                                     QFile::decodeName(bytesOf(request.initialName)), QString(),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return QFile::encodeName(QDir::toNativeSeparators(name)).toStdString();
}

// The work runs on a thread of its own while a local event loop keeps the dialog drawn;
// input waits in the queue until the work is done, so the procedure is not entered again.
void QtDialogWindow::runAside(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker([&work, &loop] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
}

void QtDialogWindow::reject() {
    dispatch(Command{DID_CANCEL});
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
    // The title bar's close button asks the procedure, which ends the dialog through the
    // default procedure.
    event->ignore();
    post(Close{});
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
