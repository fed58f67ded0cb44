#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QToolButton;

namespace platform {

// The picture part of a picture file dialog: the selected file's picture
// scaled down to fit (proportions kept, centred, never enlarged) or "(无)"
// when the selection is no readable picture; above it a label with the
// picture's size " (WxH)" in place of "图象:", and a button, hint "预览",
// enabled only for a readable picture, that shows the picture in a window of
// its own.
class PicturePreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit PicturePreviewPane(QWidget* parent = nullptr);

    // Reads the picture of `path`; an empty path, a folder or anything else
    // that is no readable picture shows "(无)".
    void showFile(const QString& path);

    const QImage& picture() const { return m_picture; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QToolButton* previewButton() const { return m_previewButton; }

    // Shows the picture at full size in a modal window; closed with Esc.
    void showPreviewWindow();

private:
    class PictureBox;

    QImage m_picture;
    QString m_path;
    QLabel* m_sizeLabel;
    QToolButton* m_previewButton;
    PictureBox* m_box;
};

} // namespace platform
