#include "uAboutBox.h"

#include "MakerInfo.h"
#include "application/Application.h"

TAboutBox* AboutBox = nullptr;

TAboutBox::TAboutBox()
{
    setupUi(this);
    // Only the close box and the window menu in the title bar; the frame stays sizeable.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const auto text = [](const char* utf8) { return QString::fromUtf8(utf8); };
    ProductName->setText(text(maker::AboutNotice));
    ProductName->adjustSize();

    const struct {
        platform::TcwHyperLink* link;
        const char* caption;
        const char* target;
    } links[] = {
        {cwHyperLink1, maker::AboutThirdSite, maker::MainUrl},
        {cwHyperLink2, maker::AboutSecondSite, maker::MainUrl},
        {cwHyperLink3, maker::AboutMessenger1, maker::MainUrl},
        {cwHyperLink4, maker::AboutMainSite, maker::MainUrl},
        {cwHyperLink5, maker::AboutTelephone, maker::SecondUrl},
        {cwHyperLink6, maker::AboutMessenger2, maker::MainUrl},
    };
    for (const auto& entry : links) {
        entry.link->setCaption(text(entry.caption));
        entry.link->setTarget(text(entry.target));
    }

    // The default button is never shown, so Enter never reaches it; were it
    // pressed, it would end the box with "OK".
    connect(OKButton, &QPushButton::clicked, this, [this] { setModalResult(platform::mrOk); });
    platform::wire(SpeedButton1, &QToolButton::clicked, this, &TAboutBox::SpeedButton1Click);
}

void TAboutBox::SpeedButton1Click(QObject*)
{
    close();
}
