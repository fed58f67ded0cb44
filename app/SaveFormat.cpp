/*
 * Picks the save format from a file name: cut out the extension, shorten it to three characters,
 * compare exactly.
 */
#include "SaveFormat.h"

namespace {

bool isDelimiter(char c, PathStyle style)
{
    if (c == '/')
        return true;
    return style == PathStyle::Windows && (c == '\\' || c == ':');
}

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::string_view fileExtension(std::string_view name, PathStyle style)
{
    for (size_t i = name.size(); i-- > 0;) {
        if (name[i] == '.')
            return name.substr(i);
        if (isDelimiter(name[i], style))
            break;
    }
    return {};
}

std::string_view formatCode(std::string_view extension)
{
    if (extension.empty())
        return {};
    // On an empty view substr(1) would throw, hence the check above.
    const std::string_view rest = extension.substr(1);
    size_t end = 0;
    for (int characters = 0; characters < 3 && end < rest.size(); ++characters) {
        ++end;
        // Keeps a character's remaining bytes with it: "é" (C3 A9) moves end from 0 to 2 but
        // counts once.
        while (end < rest.size() && isContinuationByte(rest[end]))
            ++end;
    }
    return rest.substr(0, end);
}

SaveFormat saveFormatFor(std::string_view name, PathStyle style)
{
    const std::string_view code = formatCode(fileExtension(name, style));
    if (code == "bmp")
        return SaveFormat::Bmp;
    // "a.jpeg" yields "jpe" and ends as Unsupported, while "a.jpgx" is cut to "jpg" and passes.
    if (code == "jpg")
        return SaveFormat::Jpeg;
    return SaveFormat::Unsupported;
}
