#include "MessageBox.h"

#include "Application.h"
#include "Texts.h"
#include "WrappedText.h"
#include "widgets/Form.h"
#include "session/Desktop.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>

namespace platform {

namespace {

// How wide the window manager's title bar must be to show `caption` whole:
// its text in a bold sans face at 10 points (window managers' themes use 8
// to 10), beside room for an icon and three buttons as tall as the bar.
int captionWidth(const QString& caption, const QWidget* box)
{
    QFont titleFont(QStringLiteral("Sans"), 10, QFont::Bold);
    const QFontMetrics metrics(titleFont, box);
    const int barHeight = metrics.height() + 8;
    return metrics.horizontalAdvance(caption) + 4 * barHeight + 16;
}

// The window the program's user works in: the modal window that is open, else
// the main window, if on the screen.
QWidget* frontWindow()
{
    QWidget* front = QApplication::activeModalWidget();
    if (!front && ::Application)
        front = ::Application->MainForm();
    return front && front->isVisible() && !front->isMinimized() ? front : nullptr;
}

} // namespace

ProgramBox::ProgramBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons)
    : QMessageBox(icon, title, text, buttons, frontWindow())
{
}

void ProgramBox::showEvent(QShowEvent* event)
{
    if (!event->spontaneous() && !m_captionRoom) {
        // An empty row as wide as the caption needs: the box sizes itself
        // to its layout as it shows.
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            const QMargins margins = grid->contentsMargins();
            m_captionRoom = new QSpacerItem(captionWidth(windowTitle(), this) - margins.left() - margins.right(), 0,
                                            QSizePolicy::Fixed, QSizePolicy::Minimum);
            grid->addItem(m_captionRoom, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    QMessageBox::showEvent(event); // gives the box its fixed size
    if (event->spontaneous())
        return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the window manager will add, asked before the box is mapped;
    // of Qt's windowing system alone, since the box may be telling that no
    // desktop could be chosen.
    const qreal ratio = devicePixelRatioF();
    const QMargins extents = qtWindowSystem()->frameExtentsBeforeMapping(this).value_or(QMargins());
    const QMargins frame(qRound(extents.left() / ratio), qRound(extents.top() / ratio), qRound(extents.right() / ratio),
                         qRound(extents.bottom() / ratio));
    const QSize outer = size().grownBy(frame);
    const QRect area = screen->geometry();
    move(area.topLeft() + QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2)
         + QPoint(frame.left(), frame.top()));
}

void ShowMessage(const QString& text)
{
    ProgramBox box(QMessageBox::NoIcon, ::Application ? ::Application->Title() : QString(), QString());
    setWrappedText(box, text);
    box.addButton(texts::okButton(), QMessageBox::AcceptRole);
    box.exec();
}

} // namespace platform
