#pragma once

#include <QTranslator>

namespace platform {

// The few texts of Qt's own widgets that Qt's Chinese catalogue leaves in
// English: the file list's type column names a folder, a drive, a link and
// an unknown entry with texts of the file icon provider, which the catalogue
// (qtbase_zh_CN of Qt 6.4) does not have. Asked after the catalogue, so
// whatever the catalogue has wins.
class QtTextsInChinese : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace platform
