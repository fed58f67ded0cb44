/*
 * Shows an image file in a small pane with its pixel size, and opens a larger modal preview on
 * request. Loading a file replaces the pane's image, then brings the label, the button and the box
 * into line with it. The box paints from the pane's own image through a pointer, so it has to be
 * told after each change.
 */
#include "PicturePreview.h"

#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

// The framed box that draws the picture or "(无)".
class PicturePreviewPane::PictureBox : public QFrame {
public:
    explicit PictureBox(QWidget* parent)
        : QFrame(parent)
    {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
        setMinimumSize(160, 160);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setPicture(const QImage* picture)
    {
        // Kept as a pointer, not copied: the image must outlive its use here, and a change to it
        // needs another call to be repainted.
        m_picture = picture;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = contentsRect().adjusted(2, 2, -2, -2);
        if (!m_picture || m_picture->isNull()) {
            painter.drawText(area, Qt::AlignCenter, QStringLiteral("(无)"));
            return;
        }
        QSize size = m_picture->size();
        // Only shrinks, so a small picture keeps its size: in an area of 150 x 150, one of 300 x
        // 200 is drawn at 150 x 100.
        if (size.width() > area.width() || size.height() > area.height())
            size.scale(area.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(0, 0), size);
        target.moveCenter(area.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *m_picture);
    }

private:
    // Not owned; null draws the placeholder text.
    const QImage* m_picture = nullptr;
};

PicturePreviewPane::PicturePreviewPane(QWidget* parent)
    : QWidget(parent)
    , m_sizeLabel(new QLabel(QStringLiteral("图象:"), this))
    , m_previewButton(new QToolButton(this))
    , m_box(new PictureBox(this))
{
    m_previewButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    m_previewButton->setToolTip(QStringLiteral("预览"));
    m_previewButton->setAutoRaise(true);
    // Stays disabled until a file has been read successfully.
    m_previewButton->setEnabled(false);
    connect(m_previewButton, &QToolButton::clicked, this, &PicturePreviewPane::showPreviewWindow);

    auto* top = new QHBoxLayout;
    top->addWidget(m_sizeLabel, 1);
    top->addWidget(m_previewButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_box, 1);
}

void PicturePreviewPane::showFile(const QString& path)
{
    m_path = path;
    // Cleared first, so that an empty path, a directory or a missing file does not leave the
    // previous picture showing.
    m_picture = QImage();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        m_picture = reader.read();
    }
    // A file that cannot be decoded yields a null image and is treated like no file at all.
    const bool readable = !m_picture.isNull();
    m_sizeLabel->setText(readable ? QStringLiteral(" (%1x%2)").arg(m_picture.width()).arg(m_picture.height())
                                  : QStringLiteral("图象:"));
    m_previewButton->setEnabled(readable);
    m_box->setPicture(readable ? &m_picture : nullptr);
}

void PicturePreviewPane::showPreviewWindow()
{
    if (m_picture.isNull())
        return;
    // Lives on the stack: exec() below returns only when the dialog closes, and its child widgets
    // are destroyed with it.
    QDialog window(this);
    window.setWindowTitle(QStringLiteral("预览 - %1").arg(QFileInfo(m_path).fileName()));
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(m_picture));
    auto* scroll = new QScrollArea(&window);
    // The scroll area takes ownership of the label and sizes it from its size hint, which is why
    // the pixmap is set beforehand.
    scroll->setWidget(picture);
    scroll->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // At full size where the screen allows, else as much as fits.
    const int frame = 2 * scroll->frameWidth() + 2;
    QSize size = m_picture.size() + QSize(frame, frame);
    // Three quarters of the available area is the limit: with 1920 x 1040 available, a 4000 x 3000
    // picture opens in 1440 x 780 and is scrolled.
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 3 / 4);
    // Applied last, so a tiny picture still gets a usable window.
    window.resize(size.expandedTo(QSize(160, 120)));

    window.exec();
}

} // namespace platform
