#pragma once

#include <QFileDialog>

namespace platform {

class PicturePreviewPane;

// The save-picture dialog: Qt's own (not the desktop's) file-save dialog with
// a picture preview beside the file list. One object lives as long as its
// window and remembers, from one showing to the next, the last confirmed name
// and file type.
//
// Settings, as a form description sets them:
// - Filter: "description|pattern|description|pattern…"; each pair is one
//   file type, shown by its description.
// - FilterIndex: the file type preselected, counted from 1; after a
//   confirmed showing, the type the user had selected.
// - FileName: the name put into the name box; after a confirmed showing, the
//   full path the user chose.
// - DefaultExt: the extension for a name typed without one when the selected
//   file type's pattern gives none ("*.jpg" and "jpg" both mean ".jpg").
//
// A name typed without an extension ("shot", no "." in it) gets the extension
// of the selected file type's first pattern (".jpg" for "*.jpg"), else
// DefaultExt's. A name with any "." in it is handed back as typed. An
// existing file is chosen without a question; there is no read-only box; the
// dialog can be resized. A cancelled showing changes nothing it remembers.
// No popup of the dialog (the name box's completion) outlives its showing.
class SavePictureDialog : public QFileDialog {
    Q_OBJECT
    Q_PROPERTY(QString Filter READ Filter WRITE SetFilter)
    Q_PROPERTY(int FilterIndex READ FilterIndex WRITE SetFilterIndex)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString DefaultExt READ DefaultExt WRITE SetDefaultExt)
public:
    explicit SavePictureDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();

    QString Filter() const { return m_filter; }
    void SetFilter(const QString& filter);
    int FilterIndex() const { return m_filterIndex; }
    void SetFilterIndex(int index) { m_filterIndex = index; }
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString& name) { m_fileName = name; }
    QString DefaultExt() const { return m_defaultExt; }
    void SetDefaultExt(const QString& extension) { m_defaultExt = extension; }

    PicturePreviewPane* previewPane() const { return m_preview; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void followFileType(const QString& nameFilter);

    QString m_filter;
    QStringList m_patterns; // the first pattern of each file type
    int m_filterIndex = 1;
    QString m_fileName;
    QString m_defaultExt;
    PicturePreviewPane* m_preview;
};

} // namespace platform
