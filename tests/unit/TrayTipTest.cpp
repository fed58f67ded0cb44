/*
 * Checks that cutToCodePageBytes shortens a text to a number of GB2312 bytes without splitting a
 * character. The tests measure the result with an encoder of their own, compare it with the
 * expected text, and try characters that lie across the limit. The limit is 63 bytes unless the
 * caller passes another.
 */
#include "MakerInfo.h"
#include "application/TrayTip.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

QString repeated(const char* utf8, int times)
{
    return QString::fromUtf8(utf8).repeated(times);
}

// Counts encoded bytes, not characters: an ASCII letter takes one and a Chinese character two.
int gb2312Bytes(const QString& text)
{
    QStringEncoder gb2312("GB2312");
    return int(QByteArray(gb2312.encode(text)).size());
}

TEST(TrayTip, KeepsAtMostSixtyThreeBytesOfGb2312AndNeverHalfACharacter)
{
    struct Case {
        QString text;
        QString kept;
    };
    const QString han31 = repeated("图", 31); // 62 bytes
    // In the row with "xy" the text takes 2 + 62 = 64 bytes. One byte too many costs a whole
    // character, so 62 remain and the limit is not filled.
    const Case cases[] = {
        {QString::fromUtf8(maker::Title), QString::fromUtf8(maker::Title)}, // the program's title, whole
        {QString(), QString()},
        {QString(63, QLatin1Char('a')), QString(63, QLatin1Char('a'))},
        {QString(64, QLatin1Char('a')), QString(63, QLatin1Char('a'))},
        {han31, han31},                                                  // 62 bytes fit
        {han31 + QStringLiteral("x"), han31 + QStringLiteral("x")},      // exactly 63
        {han31 + QString::fromUtf8("图"), han31},                         // 64: the last character goes whole
        {QStringLiteral("x") + han31 + QString::fromUtf8("图"), QStringLiteral("x") + han31},
        {QStringLiteral("xy") + han31, QStringLiteral("xy") + repeated("图", 30)}, // 64: not 63 and a half character
        {QString::fromUtf8("抓取屏幕 Pintravo V2.0 ") + repeated("截", 40),
         QString::fromUtf8("抓取屏幕 Pintravo V2.0 ") + repeated("截", 20)}, // 8 + 15 + 40 = 63
    };
    for (const Case& c : cases) {
        const QString kept = platform::cutToCodePageBytes(c.text);
        EXPECT_LE(gb2312Bytes(kept), 63) << kept.toStdString();
        // The cut may only take from the end, never replace or drop something in the middle.
        EXPECT_TRUE(c.text.startsWith(kept));
        if (c.kept != kept)
            ADD_FAILURE() << "cut \"" << c.text.toStdString() << "\" to \"" << kept.toStdString() << "\", expected \""
                          << c.kept.toStdString() << "\"";
    }
}

TEST(TrayTip, ACharacterOutsideTheBmpIsNeverSplit)
{
    // U+1F4F7 is a surrogate pair and has no GB2312 form: whatever it costs,
    // it is kept or dropped whole.
    const QString camera = QString::fromUtf8("\xF0\x9F\x93\xB7");
    // The leads leave from five bytes down to none, so the limit falls at different places around
    // the two cameras.
    for (int lead = 58; lead <= 63; ++lead) {
        const QString kept = platform::cutToCodePageBytes(QString(lead, QLatin1Char('a')) + camera + camera);
        EXPECT_FALSE(kept.endsWith(camera.at(0))) << "lead " << lead;
        // Each camera is two UTF-16 units and the whole lead fits, so an odd difference from the
        // lead would mean half a pair was kept.
        EXPECT_EQ(kept.size() % 2, lead % 2) << "lead " << lead;
    }
}

TEST(TrayTip, OtherLimitsCutTheSameWay)
{
    // The two characters need four bytes, so a limit of 3 keeps one; a limit of 5 has room for
    // both and the "a".
    EXPECT_EQ(platform::cutToCodePageBytes(QString::fromUtf8("图片abc"), 3), QString::fromUtf8("图"));
    EXPECT_EQ(platform::cutToCodePageBytes(QString::fromUtf8("图片abc"), 5), QString::fromUtf8("图片a"));
    EXPECT_EQ(platform::cutToCodePageBytes(QString::fromUtf8("图片abc"), 0), QString());
}

} // namespace
