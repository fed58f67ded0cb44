#include "SavePictureDialog.h"

#include "PicturePreview.h"

#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTreeView>
#include <QStandardPaths>

namespace platform {

namespace {

// "*.jpg;*.jpeg" → "jpg"; "*" or "*.*" → "".
QString extensionOf(const QString& pattern)
{
    QString first = pattern.section(QLatin1Char(';'), 0, 0).trimmed();
    const qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        first = first.mid(dot + 1);
    while (first.startsWith(QLatin1Char('*')))
        first.remove(0, 1);
    if (first.contains(QLatin1Char('*')) || first.contains(QLatin1Char('?')))
        return {};
    return first;
}

// The file list's dates in the dialog's language: Qt's file model writes them
// in the system's, which may be another than the interface's.
class DatesInDialogLanguage : public QIdentityProxyModel {
public:
    explicit DatesInDialogLanguage(QFileDialog* dialog)
        : QIdentityProxyModel(dialog)
        , m_dialog(dialog)
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && index.column() == dateColumn)
            return m_dialog->locale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        return QIdentityProxyModel::data(index, role);
    }

    static constexpr int dateColumn = 3; // name, size, type, date modified

private:
    QFileDialog* m_dialog;
};

// Where the dialog opens before the user has chosen a name.
QString initialFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

} // namespace

SavePictureDialog::SavePictureDialog(QWidget* parent)
    : QFileDialog(parent)
    , m_preview(new PicturePreviewPane(this))
{
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setSizeGripEnabled(true);

    // Qt's own dialog lays itself out on a grid: the pane becomes a column
    // of its own on the right, beside the file list and the name box.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 0, grid->columnCount(), grid->rowCount(), 1);
    // Room for the file list beside the pane; the user's own size is kept
    // from one showing to the next. The size, type and date columns take the
    // width their texts need, whatever the font; the name has the rest.
    resize(sizeHint().expandedTo(QSize(800, 460)));
    setProxyModel(new DatesInDialogLanguage(this));
    if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* columns = list->header();
        columns->setStretchLastSection(false);
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < columns->count(); ++column)
            columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }

    connect(this, &QFileDialog::currentChanged, m_preview, &PicturePreviewPane::showFile);
    connect(this, &QFileDialog::filterSelected, this, &SavePictureDialog::followFileType);
}

void SavePictureDialog::SetFilter(const QString& filter)
{
    m_filter = filter;
    m_patterns.clear();
    QStringList nameFilters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        m_patterns.append(pattern);
        // Qt filters on the patterns in the last brackets: add them unless
        // the description already ends with them.
        const QString bracketed = QLatin1Char('(') + QString(pattern).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        nameFilters.append(description.endsWith(bracketed) ? description : description + QLatin1Char(' ') + bracketed);
    }
    setNameFilters(nameFilters);
}

void SavePictureDialog::followFileType(const QString& nameFilter)
{
    const qsizetype index = nameFilters().indexOf(nameFilter);
    QString extension = extensionOf(m_patterns.value(index));
    if (extension.isEmpty())
        extension = extensionOf(m_defaultExt);
    setDefaultSuffix(extension);
}

void SavePictureDialog::hideEvent(QHideEvent* event)
{
    // The name box's completion shows in a window of its own, which closing
    // the dialog leaves alone, and it completes again whenever the folder's
    // listing changes (as when the saved file shows up there), after the
    // dialog has closed too; on the screen, that popup would take the next
    // click. Taken off the name box, a completion hides and shows nothing;
    // the name box takes it back when it next gets the focus.
    for (QCompleter* completion : findChildren<QCompleter*>())
        completion->setWidget(nullptr);
    QFileDialog::hideEvent(event);
}

bool SavePictureDialog::Execute()
{
    const QStringList filters = nameFilters();
    if (!filters.isEmpty()) {
        const QString preselected = filters.value(qBound(1, m_filterIndex, int(filters.size())) - 1);
        selectNameFilter(preselected);
        followFileType(preselected);
    } else {
        setDefaultSuffix(extensionOf(m_defaultExt));
    }

    if (m_fileName.isEmpty()) {
        setDirectory(initialFolder());
        selectFile(QString());
    } else {
        const QFileInfo previous(m_fileName);
        setDirectory(previous.absolutePath());
        selectFile(previous.fileName());
    }
    m_preview->showFile(QFileInfo(m_fileName).isFile() ? m_fileName : QString());

    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return false;
    m_fileName = selectedFiles().constFirst();
    const qsizetype type = nameFilters().indexOf(selectedNameFilter());
    if (type >= 0)
        m_filterIndex = int(type) + 1;
    return true;
}

} // namespace platform
