/*
 * Builds a modal dialog from a text and one button, and turns each way of dismissing it into
 * cancelled(). The button box calls reject(), whose rejected() signal is passed on.
 */
#include "PortalWaitNotice.h"

#include "Texts.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

PortalWaitNotice::PortalWaitNotice(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PortalWaitNotice"));
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(texts::waitingForPortal(), this);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(this);
    // The reject role makes the box emit rejected() on a click, so the button needs no connection
    // of its own.
    QPushButton* cancel = buttons->addButton(texts::stopWaiting(), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Escape and the close button reject a dialog too.
    connect(this, &QDialog::rejected, this, &PortalWaitNotice::cancelled);
}

} // namespace platform
