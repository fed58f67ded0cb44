#include "CommandLine.h"
#include "Startup.h"
#include "Unit1.h"
#include "Unit2.h"
#include "application/Application.h"
#include "application/ClipboardKeeper.h"
#include "MakerInfo.h"
#include "dbus/HandOver.h"
#include "uAboutBox.h"

#include <cstdio>

namespace {

// Hands the start's request to the program's run in this session, if there is
// one. True when this start has nothing more to do: it ends with `status`.
bool handedOver(const CommandLine& line, int& status)
{
    const std::string id = programInfo().applicationId.toStdString();
    const platform::HandOverResult result = platform::handOver(id, line.capture ? TForm1::CaptureAction : "");
    switch (result.outcome) {
    case platform::HandOverResult::Handed:
        status = 0;
        return true;
    case platform::HandOverResult::Failed:
        // The running program is there but did not answer: a second one
        // would only compete with it for the desktop's requests.
        std::fprintf(stderr, "%s: 正在运行的程序没有响应 (%s)\n", maker::Product, result.error.c_str());
        status = 1;
        return true;
    case platform::HandOverResult::NoneRunning:
    case platform::HandOverResult::NoBus:
        return false;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Started again by an earlier run to keep its copied picture on the clipboard.
    if (platform::isClipboardKeeperCall(argc, argv))
        return platform::runClipboardKeeper(argc, argv);

    const CommandLine line = readCommandLine(argc, argv);
    if (line.help || line.version) {
        std::fputs((line.help ? usageText() : versionText()).c_str(), stdout);
        return 0;
    }
    // Before anything of this start is built: a run of the program in this
    // session takes the request over.
    int status = 0;
    if (!line.dbusActivated && handedOver(line, status))
        return status;

    platform::Application application(argc, argv);
    try {
        prepareApplication(application);
        // Another start got the session's id first, in the moment since the
        // hand-over found none.
        if (!application.ClaimSingleInstance() && handedOver(line, status))
            return status;
        Application->CreateForm(Form1);
        Application->CreateForm(AboutBox);
        Application->CreateForm(Form2, Form1->Image1->picture());
    } catch (const std::exception& failure) {
        // A failure while starting ends the program with its report.
        Application->ReportStartupFailure(failure);
        return 1;
    }
    if (line.capture)
        Application->startWithAction(QString::fromLatin1(TForm1::CaptureAction));
    else if (line.dbusActivated)
        Application->startOnRequest();
    return Application->Run();
}
