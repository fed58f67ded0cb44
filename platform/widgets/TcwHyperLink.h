#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace platform {

// A hyperlink label: a caption that opens a web address when the left mouse
// button goes down on it.
//
// - Font: its own, whatever its parent's: "MS Sans Serif" at 8 points (or the
//   face fontconfig offers in its place, at the same size), bold, underlined.
// - Size: the caption's text width + 6 by its text height + 2, whatever
//   geometry it was given; the caption is drawn 3 pixels from the left and 1
//   from the top, on the dialog face colour.
// - Colour: the link colour, blue until the link has been pressed and fuchsia
//   from then on (for the life of the widget); red while the pointer is over it.
// - Opening: on the left button's press, not its release, through the
//   desktop's default browser, without waiting for it. The second press of a
//   double click opens nothing more; other buttons do nothing.
class TcwHyperLink : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString target READ target WRITE setTarget)
public:
    explicit TcwHyperLink(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    QString target() const { return m_target; }
    void setTarget(const QString& target) { m_target = target; }

    QColor linkColor() const;
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void fitToCaption();

    QString m_caption;
    QString m_target;
    bool m_visited = false;
    bool m_hovered = false;
};

} // namespace platform
