// Answering modal windows from tests: arm an answer before the call that opens the box or
// dialog; it is found as soon as it is shown and answered, so no test hangs on it.
#pragma once

#include <QString>

#include <functional>

class QWidget;

struct ModalSeen {
    bool shown = false;
    QString title;
    QString text;  // message boxes: the message
    int icon = 0;  // QMessageBox::Icon
    QString className;
};

// Answers the next modal widget (message box, dialog, file dialog) with action, once.
// If nothing modal shows within timeoutMs the arm expires silently (seen->shown stays false).
void AnswerNextModal(std::function<void(QWidget*)> action, ModalSeen* seen = nullptr, int timeoutMs = 5000);
// Presses the message box button with this role text ("OK", "Yes", "No", "Cancel"), or the
// default button when empty.
void AnswerNextMessageBox(const QString& button = {}, ModalSeen* seen = nullptr);
// Types path into the next file dialog and accepts it (cancels when path is empty), trying again
// while the dialog stays open; then runs once it is answered.
void AnswerNextFileDialog(const QString& path, ModalSeen* seen = nullptr, std::function<void()> then = {},
                          int tries = 20);
// Answers every modal box that shows with its default button until the returned guard
// goes; for code paths that may show several.
class ModalAutoAnswer {
public:
    explicit ModalAutoAnswer(ModalSeen* last = nullptr);
    ~ModalAutoAnswer();
    int count() const { return m_count; }

private:
    int m_count = 0;
    ModalSeen* m_last;
    class QTimer* m_timer;
};
