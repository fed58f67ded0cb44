#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "application/Application.h"
#include "uAboutBox.h"

int main(int argc, char** argv)
{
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
