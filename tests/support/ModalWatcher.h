#pragma once

#include <QList>
#include <QSize>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QWidget;

// Watches for modal windows while a test runs a command that opens them:
// records each message box (caption, text, icon, buttons) and answers it, and
// hands any other modal window to `onModal` (which must close it).
class ModalWatcher : public QObject {
    Q_OBJECT
public:
    struct Box {
        QString caption;
        QString text;
        int icon = 0;           // QMessageBox::Icon
        QStringList buttons;
        QSize size;             // the box's, as shown
        bool textFits = false;  // every line of the text has room in the box
    };

    ModalWatcher();
    ~ModalWatcher() override;

    QList<Box> boxes;
    std::function<void(QWidget*)> onModal;

private:
    void poll();
    QTimer m_timer;
};
