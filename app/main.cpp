#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "application/Application.h"
#include "application/ClipboardKeeper.h"
#include "uAboutBox.h"

int main(int argc, char** argv)
{
    // Started again by an earlier run to keep its copied picture on the clipboard.
    if (platform::isClipboardKeeperCall(argc, argv))
        return platform::runClipboardKeeper(argc, argv);

    platform::Application application(argc, argv);
    try {
        prepareApplication(application);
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
