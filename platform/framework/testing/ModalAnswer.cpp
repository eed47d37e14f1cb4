// Finds modal windows as they show and answers them.
#include "platform/framework/testing/ModalAnswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

// Polls from a timer, because a modal box runs its own event loop inside the call that opens it:
// that call is blocked, but timers still fire. A tick that finds a visible modal widget records it
// first and acts second, as the answer may close it. One-shot arms stop their timer before acting,
// while the guard object keeps polling until it is destroyed. The ModalSeen is held by bare
// pointer, so it must outlive the arm.
void Record(QWidget* w, ModalSeen* seen)
{
    if (!seen) return;
    seen->shown = true;
    seen->title = w->windowTitle();
    seen->className = QString::fromUtf8(w->metaObject()->className());
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
        seen->text = box->text();
        seen->icon = int(box->icon());
    }
}

// Button texts mark their shortcut letter with '&', so "&Yes" has to become "Yes" before it is
// compared.
QString Plain(QString s) { return s.remove('&'); }

void PressButton(QWidget* w, const QString& button)
{
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->reject();
        else
            w->close();
        return;
    }
    QAbstractButton* target = nullptr;
    const auto buttons = box->buttons();
    for (QAbstractButton* b : buttons)
        if (!button.isEmpty() && Plain(b->text()).compare(button, Qt::CaseInsensitive) == 0) target = b;
    if (!target && button.isEmpty()) target = box->defaultButton();
    // Reached when there is no default button, or when the given name matched none; the first
    // button then ends the box.
    if (!target && !buttons.isEmpty()) target = buttons.front();
    if (target) target->click();
}

}  // namespace

void AnswerNextModal(std::function<void(QWidget*)> action, ModalSeen* seen, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    // 5000 ms gives 501 ticks of 10 ms. The count is shared because a lambda's own copies are
    // const.
    auto left = std::make_shared<int>(timeoutMs / 10 + 1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action, seen, left] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible()) {
            // Stopped before action runs, which may enter an event loop and would be called again
            // by the next tick. The timer owns the running lambda, hence deleteLater.
            timer->stop();
            timer->deleteLater();
            Record(w, seen);
            action(w);
            return;
        }
        if (--*left <= 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

void AnswerNextMessageBox(const QString& button, ModalSeen* seen)
{
    AnswerNextModal([button](QWidget* w) { PressButton(w, button); }, seen);
}

void AnswerNextFileDialog(const QString& path, ModalSeen* seen, std::function<void()> then, int tries)
{
    AnswerNextModal(
        [path, seen, then, tries](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            if (!fd) {
                PressButton(w, {});
                return;
            }
            if (path.isEmpty()) {
                fd->reject();
                if (then) then();
                return;
            }
            // Typed, as a user would: selectFile alone waits for the folder to load and may be lost.
            fd->selectFile(path);
            if (auto* edit = fd->findChild<QLineEdit*>("fileNameEdit")) edit->setText(path);
            // accept is protected in QFileDialog, so it is invoked by name.
            QMetaObject::invokeMethod(fd, "accept");
            if (fd->isVisible() && tries > 0)
                AnswerNextFileDialog(path, seen, then, tries - 1);
            else if (then)
                then();
        },
        seen);
}

ModalAutoAnswer::ModalAutoAnswer(ModalSeen* last) : m_last(last), m_timer(new QTimer(qApp))
{
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        // Counts answers, not boxes: one still open at the next tick counts again.
        ++m_count;
        Record(w, m_last);
        PressButton(w, {});
    });
    m_timer->start(10);
}

// Ends the ticks, whose lambda uses this object.
ModalAutoAnswer::~ModalAutoAnswer() { delete m_timer; }
