#include "MessageBox.h"

#include "Application.h"
#include "Texts.h"
#include "WrappedText.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace platform {

void ShowMessage(const QString& text)
{
    QMessageBox box(QMessageBox::NoIcon, ::Application ? ::Application->Title() : QString(), QString());
    setWrappedText(box, text);
    box.addButton(texts::okButton(), QMessageBox::AcceptRole);
    box.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box.move(screen->geometry().center() - box.rect().center());
    box.exec();
}

} // namespace platform
