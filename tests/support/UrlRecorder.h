#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Takes the web addresses the program asks the desktop to open
// (QDesktopServices::setUrlHandler), in place of a browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};
