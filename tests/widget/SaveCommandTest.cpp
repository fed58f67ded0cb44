#include "MakerInfo.h"
#include "ChildProcess.h"
#include "ModalWatcher.h"
#include "ProgramWindows.h"
#include "TestPictures.h"
#include "Unit1.h"
#include "widgets/PicturePreview.h"
#include "widgets/SavePictureDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

namespace {

using platform::Bitmap;
using platform::PixelFormat;
using platform::SavePictureDialog;

// The main window with a picture, the save button and a dialog that the test
// drives like a user: a name typed into the name box, a file type chosen in
// the type box, then Save or Cancel.
class SaveCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        Form1->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1));
        watcher.onModal = [this](QWidget* modal) {
            if (auto* dialog = qobject_cast<SavePictureDialog*>(modal)) {
                ++dialogsShown;
                auto act = std::move(inDialog);
                inDialog = nullptr;
                if (act)
                    act(dialog);
                if (dialog->isVisible())
                    dialog->reject(); // whatever the test left open
            }
        };
    }
    void givePicture(const Bitmap& bitmap) { Form1->Image1->picture().setBitmap(bitmap); }

    // Presses the save button; `act` runs in the dialog once it shows.
    void pressSave(std::function<void(SavePictureDialog*)> act = nullptr)
    {
        inDialog = std::move(act);
        Form1->SpeedButton2->click();
        // The command's message boxes are modal: the click returns once the
        // watcher has answered them. Whatever was left open goes first.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    }

    static QLineEdit* nameBox(SavePictureDialog* dialog) { return dialog->findChild<QLineEdit*>("fileNameEdit"); }
    static QComboBox* typeBox(SavePictureDialog* dialog) { return dialog->findChild<QComboBox*>("fileTypeCombo"); }

    static void chooseType(SavePictureDialog* dialog, int index)
    {
        QComboBox* types = typeBox(dialog);
        while (types->currentIndex() < index)
            QTest::keyClick(types, Qt::Key_Down);
        while (types->currentIndex() > index)
            QTest::keyClick(types, Qt::Key_Up);
    }

    // The name typed, then the Save button.
    static void typeAndSave(SavePictureDialog* dialog, const QString& name)
    {
        // Typed as a user types: into the focused name box, which the dialog
        // then leaves alone while it fills its file list.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        nameBox(dialog)->setFocus();
        nameBox(dialog)->setText(name);
        const auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                button->click();
        }
    }

    QString path(const QString& name) const { return folder.filePath(name); }

    // The folder is made before the windows: a file dialog lists its
    // parent as it is built, and a folder made after that listing is taken
    // out of the dialog's file list again when the listing arrives.
    QTemporaryDir folder;
    ProgramWindows windows;
    ModalWatcher watcher;
    std::function<void(SavePictureDialog*)> inDialog;
    int dialogsShown = 0;
    const Bitmap picture = patternBitmap(QSize(30, 20), PixelFormat::Xrgb32);
};

TEST_F(SaveCommand, WithoutAPictureOrWithAnEmptyOneTheButtonDoesNothing)
{
    pressSave();
    EXPECT_EQ(dialogsShown, 0);
    EXPECT_EQ(Form1->Image1->picture().graphic(), nullptr); // no graphic was created on the way

    for (QSize empty : {QSize(0, 10), QSize(10, 0)}) {
        givePicture(Bitmap(empty.width(), empty.height(), PixelFormat::Xrgb32));
        pressSave();
        EXPECT_EQ(dialogsShown, 0);
    }
    EXPECT_TRUE(watcher.boxes.isEmpty());
}

TEST_F(SaveCommand, TheDialogOffersTheTwoTypesWithoutAnOverwriteQuestion)
{
    SavePictureDialog* dialog = Form1->SavePictureDialog1;
    EXPECT_EQ(dialog->Filter(), "JPEG Image File (*.jpg)|*.jpg|Bitmaps (*.bmp)|*.bmp");
    EXPECT_EQ(dialog->DefaultExt(), "*.jpg");
    EXPECT_EQ(dialog->FilterIndex(), 1);
    EXPECT_EQ(dialog->FileName(), "");

    givePicture(picture);
    pressSave([](SavePictureDialog* shown) {
        EXPECT_TRUE(shown->isModal());
        EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_TRUE(shown->testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_TRUE(shown->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(shown->isSizeGripEnabled());
        EXPECT_EQ(shown->nameFilters(), (QStringList{"JPEG Image File (*.jpg)", "Bitmaps (*.bmp)"}));
        EXPECT_EQ(shown->selectedNameFilter(), "JPEG Image File (*.jpg)");
        EXPECT_EQ(nameBox(shown)->text(), "");
        EXPECT_TRUE(shown->previewPane()->isVisible());
        EXPECT_EQ(shown->previewPane()->sizeLabel()->text(), QString::fromUtf8("图象:"));
    });
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
}

TEST_F(SaveCommand, TheNameNotTheChosenTypeDecidesTheFormat)
{
    const QByteArray bmp("BM"), jpeg("\xFF\xD8\xFF\xE0");
    const QString refusal = QString::fromUtf8("对不起，暂时不支持其它格式!");
    struct Case {
        QString typed;   // into the name box
        int type;        // the file type chosen, from 0
        QString written; // the file that must exist afterwards, or empty
        QByteArray starts;
    };
    const QString chinese = QString::fromUtf8("截图.目录");
    ASSERT_TRUE(QDir(folder.path()).mkdir(chinese));
    const Case cases[] = {
        {"a.bmp", 0, "a.bmp", bmp},                 // BMP although JPEG is chosen
        {"b.jpg", 1, "b.jpg", jpeg},                // and the other way round
        {"c.bmpx", 0, "c.bmpx", bmp},
        {"d.jpg2", 1, "d.jpg2", jpeg},
        {chinese + QString::fromUtf8("/屏幕.jpg"), 0, chinese + QString::fromUtf8("/屏幕.jpg"), jpeg},
        {"e", 0, "e.jpg", jpeg},                    // completed from the chosen type
        {"f", 1, "f.bmp", bmp},
        {"g.JPG", 0, "", {}},
        {"h.Bmp", 1, "", {}},
        {"i.jpeg", 0, "", {}},
        {"j.", 0, "", {}},                          // ends in a dot: not completed, refused
        {"k.png", 1, "", {}},
        {chinese + QString::fromUtf8("/屏幕"), 1, chinese + QString::fromUtf8("/屏幕.bmp"), bmp},
    };
    givePicture(picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QStringList before = folderEntries(folder.path());
        watcher.boxes.clear();
        pressSave([&](SavePictureDialog* dialog) {
            chooseType(dialog, c.type);
            typeAndSave(dialog, path(c.typed));
        });
        if (c.written.isEmpty()) {
            ASSERT_EQ(watcher.boxes.size(), 1);
            EXPECT_EQ(watcher.boxes[0].text, refusal);
            EXPECT_EQ(watcher.boxes[0].caption, QString::fromUtf8(maker::Title));
            EXPECT_EQ(watcher.boxes[0].icon, int(QMessageBox::NoIcon));
            EXPECT_EQ(watcher.boxes[0].buttons, QStringList{QString::fromUtf8("确定")});
            EXPECT_EQ(folderEntries(folder.path()), before);
        } else {
            EXPECT_TRUE(watcher.boxes.isEmpty());
            EXPECT_TRUE(fileBytes(path(c.written)).startsWith(c.starts)) << folderEntries(folder.path()).join(",").toStdString();
        }
    }
    EXPECT_FALSE(Form1->Image1->picture().graphic()->isEmpty());
    EXPECT_TRUE(Form1->Image1->picture().graphic()->sharesPixelsWith(picture)); // saving changed nothing
}

TEST_F(SaveCommand, TheDialogRemembersOnlyConfirmedNamesAndTypes)
{
    givePicture(picture);
    pressSave([&](SavePictureDialog* dialog) {
        chooseType(dialog, 1);
        typeAndSave(dialog, path("first.bmp"));
    });
    EXPECT_EQ(Form1->SavePictureDialog1->FileName(), path("first.bmp"));
    EXPECT_EQ(Form1->SavePictureDialog1->FilterIndex(), 2);

    // Shown again: the same folder, name and type, and the file in the preview.
    pressSave([&](SavePictureDialog* dialog) {
        EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        EXPECT_EQ(nameBox(dialog)->text(), "first.bmp");
        EXPECT_EQ(dialog->selectedNameFilter(), "Bitmaps (*.bmp)");
        EXPECT_EQ(dialog->previewPane()->sizeLabel()->text(), " (30x20)");
        // Cancelled after changes: none of them is kept.
        chooseType(dialog, 0);
        nameBox(dialog)->setText(path("other.jpg"));
        dialog->reject();
    });
    EXPECT_EQ(Form1->SavePictureDialog1->FileName(), path("first.bmp"));
    EXPECT_EQ(Form1->SavePictureDialog1->FilterIndex(), 2);

    // A refused name is still remembered.
    pressSave([&](SavePictureDialog* dialog) {
        EXPECT_EQ(nameBox(dialog)->text(), "first.bmp");
        EXPECT_EQ(dialog->selectedNameFilter(), "Bitmaps (*.bmp)");
        chooseType(dialog, 0);
        typeAndSave(dialog, path("third.gif"));
    });
    EXPECT_EQ(Form1->SavePictureDialog1->FileName(), path("third.gif"));
    EXPECT_EQ(Form1->SavePictureDialog1->FilterIndex(), 1);
    EXPECT_EQ(dialogsShown, 3);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"first.bmp"});
}

TEST_F(SaveCommand, TheFileListShowsItsColumnsWholeAndItsDatesInTheInterfacesLanguage)
{
    ASSERT_TRUE(writeBytes(path("earlier.jpg"), QByteArray(150000, 'x')));
    const QDateTime modified(QDate(2024, 12, 15), QTime(14, 3));
    {
        QFile file(path("earlier.jpg"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    givePicture(picture);
    Form1->SavePictureDialog1->SetFileName(path("shot.jpg")); // opens in the folder
    pressSave([&](SavePictureDialog* dialog) {
        auto* list = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel* files = list->model();
        const auto listed = [&] { return files->index(0, 0, list->rootIndex()); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed().data().toString() == "earlier.jpg"; }, 5000));
        const QModelIndex row = listed();
        EXPECT_EQ(files->rowCount(list->rootIndex()), 1);
        EXPECT_EQ(row.siblingAtColumn(3).data().toString(),
                  QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
        QCoreApplication::processEvents(); // the columns follow the rows just listed
        int total = 0;
        for (int column = 0; column < 4; ++column) {
            SCOPED_TRACE(column);
            EXPECT_GE(list->header()->sectionSize(column), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column));
            total += list->header()->sectionSize(column);
        }
        EXPECT_LE(total, list->viewport()->width());
        dialog->reject();
    });
}

TEST_F(SaveCommand, TheFileListNamesAFoldersTypeInTheInterfacesLanguage)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("albums"));
    givePicture(picture);
    Form1->SavePictureDialog1->SetFileName(path("shot.jpg")); // opens in the folder
    pressSave([&](SavePictureDialog* dialog) {
        auto* list = dialog->findChild<QTreeView*>("treeView");
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel* files = list->model();
        const auto listed = [&] { return files->index(0, 0, list->rootIndex()); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return listed().data().toString() == "albums"; }, 5000));
        EXPECT_EQ(listed().siblingAtColumn(2).data().toString(), QString::fromUtf8("文件夹"));
        dialog->reject();
    });
}

TEST_F(SaveCommand, AnExistingFileIsReplacedWithoutAQuestion)
{
    ASSERT_TRUE(writeBytes(path("shot.bmp"), "an older picture"));
    givePicture(picture);
    pressSave([&](SavePictureDialog* dialog) { typeAndSave(dialog, path("shot.bmp")); });
    EXPECT_TRUE(watcher.boxes.isEmpty());
    EXPECT_TRUE(fileBytes(path("shot.bmp")).startsWith("BM"));
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"shot.bmp"});
}

TEST_F(SaveCommand, FailuresShowTheirTextInTheErrorBox)
{
    struct Case {
        Bitmap bitmap;
        QString name;
        QString text;
    };
    const QString missing = path(QString::fromUtf8("没有/shot"));
    const Case cases[] = {
        {picture, missing + ".bmp", "Cannot create file " + missing + ".bmp."},
        {picture, missing + ".jpg", "Cannot create file " + missing + ".jpg."},
        {Bitmap(JPEG_MAX_DIMENSION + 1, 1, PixelFormat::Xrgb32), path("wide.jpg"),
         QString("JPEG error #%1.").arg(int(JERR_IMAGE_TOO_BIG))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        givePicture(c.bitmap);
        watcher.boxes.clear();
        pressSave([&](SavePictureDialog* dialog) { typeAndSave(dialog, c.name); });
        ASSERT_EQ(watcher.boxes.size(), 1);
        EXPECT_EQ(watcher.boxes[0].text, c.text);
        EXPECT_EQ(watcher.boxes[0].caption, QString::fromUtf8(maker::Title));
        EXPECT_EQ(watcher.boxes[0].icon, int(QMessageBox::Critical));
    }
    EXPECT_TRUE(folderEntries(folder.path()).isEmpty());
    EXPECT_TRUE(Form1->isVisible()); // the program goes on
}

TEST_F(SaveCommand, NoPopupOfTheDialogOutlivesIt)
{
    // The name box completes what is typed from the folder's listing, in a
    // popup of its own. Neither a completion showing as the dialog is
    // confirmed, nor one started later by the folder's next listing (which
    // comes whenever something changes in the folder, as when the saved file
    // shows up), may stay on the screen: it would take the next click.
    ASSERT_TRUE(writeBytes(path("screen-earlier.jpg"), "an earlier picture"));
    givePicture(picture);
    Form1->SavePictureDialog1->SetFileName(path("shot.jpg")); // opens in the folder
    auto* files = Form1->SavePictureDialog1->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    const auto visiblePopups = [] {
        QStringList popups;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::Popup)
                popups.append(window->metaObject()->className());
        }
        return popups;
    };
    pressSave([&](SavePictureDialog* dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QLineEdit* name = nameBox(dialog);
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->index(path("screen-earlier.jpg")).isValid(); }, 5000));
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, "screen"); // typed: the completion follows each key
        EXPECT_TRUE(QTest::qWaitFor([&] { return !visiblePopups().isEmpty(); }, 5000)) << "no completion showed";
        QMetaObject::invokeMethod(dialog, "accept"); // as Return in the name box, the popup still showing
    });
    const QString saved = path("screen.jpg");
    ASSERT_TRUE(QFileInfo(saved).isFile());
    EXPECT_EQ(visiblePopups(), QStringList());

    ASSERT_TRUE(QTest::qWaitFor([&] { return files->index(saved).isValid(); }, 5000));
    // The folder listed again, as the file system watcher has it listed at
    // its next change (when that comes depends on the system's timing).
    emit files->directoryLoaded(folder.path());
    QCoreApplication::processEvents();
    EXPECT_EQ(visiblePopups(), QStringList());

    // Shown again, the name box completes as before.
    pressSave([&](SavePictureDialog* dialog) {
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        QLineEdit* name = nameBox(dialog);
        name->setFocus();
        name->clear();
        QTest::keyClicks(name, "screen-");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !visiblePopups().isEmpty(); }, 5000)) << "no completion showed";
        dialog->reject();
    });
    EXPECT_EQ(visiblePopups(), QStringList());
}

TEST(PicturePreviewPane, ShowsAReadablePictureScaledToFitAndOpensItInAWindow)
{
    QTemporaryDir folder;
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(folder.filePath("wide.bmp")));
    ASSERT_TRUE(writeBytes(folder.filePath("notes.jpg"), "not a picture"));

    platform::PicturePreviewPane pane;
    pane.resize(220, 260);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));

    pane.showFile(folder.filePath("wide.bmp"));
    EXPECT_EQ(pane.sizeLabel()->text(), " (400x100)");
    EXPECT_TRUE(pane.previewButton()->isEnabled());
    EXPECT_EQ(pane.previewButton()->toolTip(), QString::fromUtf8("预览"));

    // Scaled down with its proportions (4:1) and centred in the box below the label.
    const QImage shown = pane.grab().toImage();
    const QWidget* box = pane.childAt(pane.width() / 2, pane.height() - 10);
    ASSERT_NE(box, nullptr);
    const QRect area = box->geometry();
    const QPoint centre = area.center();
    EXPECT_EQ(shown.pixelColor(centre), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(area.left() + 8, centre.y()), QColor(Qt::red));   // nearly the box's width
    EXPECT_NE(shown.pixelColor(centre.x(), centre.y() - area.width() / 8 - 4), QColor(Qt::red)); // a quarter of it high
    EXPECT_NE(shown.pixelColor(centre.x(), centre.y() + area.width() / 8 + 4), QColor(Qt::red));

    // The button shows the whole picture in a window of its own.
    ModalWatcher watcher;
    QSize seen;
    watcher.onModal = [&](QWidget* window) {
        if (auto* picture = window->findChild<QScrollArea*>()) {
            if (auto* label = qobject_cast<QLabel*>(picture->widget()))
                seen = label->pixmap().size();
        }
        window->close();
    };
    pane.previewButton()->click();
    EXPECT_EQ(seen, QSize(400, 100));

    for (const QString& unreadable : {folder.filePath("notes.jpg"), folder.path(), QString()}) {
        pane.showFile(unreadable);
        EXPECT_EQ(pane.sizeLabel()->text(), QString::fromUtf8("图象:"));
        EXPECT_FALSE(pane.previewButton()->isEnabled());
        EXPECT_TRUE(pane.picture().isNull());
    }
}

} // namespace
