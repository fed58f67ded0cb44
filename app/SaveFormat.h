#pragma once

#include <string_view>

// How the save command tells the file format from the name the dialog hands
// back. Names are UTF-8 byte strings; every byte of a multi-byte character is
// 0x80 or above, so none of them can ever be taken for a delimiter.

enum class PathStyle {
    Posix,   // "/" separates folders
    Windows, // "\" and ":" (a drive) do as well
#ifdef _WIN32
    Native = Windows,
#else
    Native = Posix,
#endif
};

// The name's extension, its "." included: the text from the last "." to the
// end, provided no path delimiter comes after that "."; otherwise empty.
// "/a.b/shot" → "", "shot." → ".", "shot.tar.gz" → ".gz".
std::string_view fileExtension(std::string_view name, PathStyle style = PathStyle::Native);

// The format code: up to three characters after the extension's ".", whole
// UTF-8 characters, no case folding. ".jpeg" → "jpe", ".bmpx" → "bmp", "." → "".
std::string_view formatCode(std::string_view extension);

enum class SaveFormat { Bmp, Jpeg, Unsupported };

// "bmp" and "jpg" (exactly, in lower case) are the two formats written.
SaveFormat saveFormatFor(std::string_view name, PathStyle style = PathStyle::Native);
