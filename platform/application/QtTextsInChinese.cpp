/*
 * Looks up four English file-type texts in a fixed table and gives their Chinese, for a single Qt
 * context.
 */
#include "QtTextsInChinese.h"

#include <cstring>

namespace platform {

QString QtTextsInChinese::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (!context || !sourceText || std::strcmp(context, "QAbstractFileIconProvider") != 0)
        return {};
    struct Text {
        const char* english;
        const char* chinese;
    };
    static constexpr Text texts[] = {
        {"Folder", "文件夹"}, {"Drive", "驱动器"}, {"Shortcut", "快捷方式"}, {"Unknown", "未知"},
    };
    for (const Text& text : texts)
        if (std::strcmp(sourceText, text.english) == 0)
            return QString::fromUtf8(text.chinese);
    // A null string makes Qt ask its next translator, or keep the English.
    return {};
}

} // namespace platform
