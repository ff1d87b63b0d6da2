#pragma once

// Helpers for widget tests that run inside modal loops: steps that run once the loop has
// handled what is already queued, and answers to modal windows that fail the test, and close
// the window, when the expected one does not appear.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kx7::test {

// Runs step after every event that is queued now, including those that what runs first
// queues in its turn before the first round ends.
inline void afterQueued(std::function<void()> step) {
    QTimer::singleShot(0, qApp, [step = std::move(step)] { QTimer::singleShot(0, qApp, step); });
}

struct PendingAnswer {
    QPointer<QTimer> timer;
    std::shared_ptr<bool> settled;
    std::string what;
};

inline std::vector<PendingAnswer>& pendingAnswers() {
    static std::vector<PendingAnswer> pending;
    return pending;
}

// Fails the test for every modal answer still waiting, and drops them: a modal that a test
// expected never came.
inline void expectNoPendingAnswers() {
    for (auto& pending : pendingAnswers()) {
        if (!*pending.settled) {
            ADD_FAILURE() << "expected modal did not appear: " << pending.what;
        }
        delete pending.timer.data();
    }
    pendingAnswers().clear();
}

// Waits for a modal window other than the program's dialog that `matches` accepts and runs
// `answer` on it. A modal that does not match, or none within the timeout, fails the test
// and is closed.
inline void answerModal(const char* what, std::function<bool(QWidget*)> matches,
                        std::function<void(QWidget*)> answer,
                        std::function<bool(QWidget*)> isProgramDialog, int timeoutMs = 5000) {
    auto* timer = new QTimer(qApp);
    auto settled = std::make_shared<bool>(false);
    const QDeadlineTimer deadline(timeoutMs);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool other = modal != nullptr && !isProgramDialog(modal);
        if (other && modal->isVisible() && matches(modal)) {
            timer->stop();
            *settled = true;
            answer(modal);
            return;
        }
        if (deadline.hasExpired()) {
            timer->stop();
            *settled = true;
            ADD_FAILURE() << "expected modal did not appear: " << what
                          << (other ? ", found " + modal->windowTitle().toStdString() : "");
            if (other) {
                modal->close();
            }
        }
    });
    pendingAnswers().push_back({timer, settled, what});
    timer->start();
}

// Types name into Qt's own file dialog and accepts it, or cancels the dialog when name is empty.
inline void typeIntoFileDialog(QFileDialog* dialog, const QString& name) {
    if (name.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return;
    }
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace kx7::test
