#include "ProgramWindows.h"

#include "about/uAboutBox.h"
#include "app/Unit1.h"
#include "picker/Unit2.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

ProgramWindows::ProgramWindows()
{
    Form1 = new TForm1;
    AboutBox = new TAboutBox;
    Form2 = new TForm2(Form1->Image1->picture());
}

ProgramWindows::~ProgramWindows()
{
    delete Form2;
    delete AboutBox;
    delete Form1;
    Form2 = nullptr;
    AboutBox = nullptr;
    Form1 = nullptr;
}

void ProgramWindows::capture(const std::function<void()>& inPicker)
{
    static int captures = 0;
    const int thisCapture = ++captures;
    QTimer::singleShot(0, [inPicker, thisCapture] {
        if (QTest::qWaitForWindowExposed(Form2))
            inPicker();
        // A safety net: a picker nobody ends would hang the test.
        QTimer::singleShot(5000, [thisCapture] {
            if (thisCapture == captures && Form2 && Form2->isVisible())
                Form2->close();
        });
    });
    Form1->SpeedButton1->click();
}

QString firstDifferenceOutside(const platform::Bitmap& seen, const platform::Bitmap& expected, const QRect& except)
{
    if (seen.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(seen.width()).arg(seen.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < seen.height(); ++y)
        for (int x = 0; x < seen.width(); ++x) {
            if (except.contains(x, y))
                continue;
            const QRgb a = seen.pixelColor(x, y) & 0xffffff;
            const QRgb b = expected.pixelColor(x, y) & 0xffffff;
            if (a != b)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(a, 6, 16, QLatin1Char('0')).arg(b, 6, 16, QLatin1Char('0'));
        }
    return {};
}

QString firstDifference(const platform::Bitmap& seen, const platform::Bitmap& expected)
{
    return firstDifferenceOutside(seen, expected, QRect());
}
