#include "MakerInfo.h"
#include "Unit1.h"
#include "about/uAboutBox.h"
#include "application/Application.h"
#include "picker/Unit2.h"

int main(int argc, char** argv)
{
    platform::Application application(argc, argv);
    try {
        Application->Initialize();
        // The version record, where desktop tools look for it.
        QCoreApplication::setApplicationName(QString::fromUtf8(maker::Product));
        QCoreApplication::setOrganizationName(QString::fromUtf8(maker::Name));
        QCoreApplication::setApplicationVersion(QString::fromUtf8(maker::Version));
        Application->setTitle(QString::fromUtf8(maker::Title));
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
        Application->CreateForm(Form2, Form1->Image1->picture());
    } catch (const std::exception& failure) {
        // A failure while starting ends the program with its report.
        Application->ReportStartupFailure(failure);
        return 1;
    }
    return Application->Run();
}
