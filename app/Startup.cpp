#include "Startup.h"

#include "MakerInfo.h"

platform::ProgramInfo programInfo()
{
    platform::ProgramInfo program;
    program.product = QString::fromUtf8(maker::Product);
    program.maker = QString::fromUtf8(maker::Name);
    program.version = QString::fromUtf8(maker::Version);
    // The interface font is 宋体 at 12 pixels; Linux desktops know it under the
    // names of its free Song-style counterparts.
    program.fontFace = QStringLiteral("宋体");
    program.fontStandIns = {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
    program.fontPixelSize = 12;
    // The interface speaks Chinese, and so do Qt's own dialogs and buttons.
    program.language = QLocale(QLocale::Chinese, QLocale::China);
    program.applicationId = QString::fromUtf8(maker::ApplicationId);
    // For diagnosis: x11, screencopy, portal or screencast in place of the desktop's own choice.
    program.screenSourceVariable = QStringLiteral("PINTRAVO_SCREEN_SOURCE");
    return program;
}

void prepareApplication(platform::Application& application)
{
    // The title first: a failure in Initialize is reported under it.
    application.setTitle(QString::fromUtf8(maker::Title));
    application.Initialize(programInfo());
}
