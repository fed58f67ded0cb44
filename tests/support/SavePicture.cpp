// save_picture: writes the tests' pattern picture into a file with the save
// command's encoders and file writer, and nothing else, so that a script can
// watch or break that one save from outside (strace, limits, signals).
//
//   save_picture FILE WIDTH HEIGHT [SEED]   BMP for a name ending in .bmp, else JPEG
//
// Exits 0 once the file is in place, 1 with the failure's text on stderr.
#include "TestPictures.h"
#include "core/PlatformError.h"
#include "graphics/BmpFile.h"
#include "graphics/JpegImage.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: save_picture FILE WIDTH HEIGHT [SEED]\n");
        return 2;
    }
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    const QSize size(std::atoi(argv[2]), std::atoi(argv[3]));
    const platform::Bitmap picture = patternBitmap(size, platform::PixelFormat::Xrgb32, argc > 4 ? std::atoi(argv[4]) : 0);
    try {
        if (fileName.endsWith(QLatin1String(".bmp"))) {
            platform::saveBmpFile(picture, fileName);
        } else {
            platform::TJPEGImage jpeg;
            jpeg.Assign(picture);
            jpeg.SaveToFile(fileName);
        }
    } catch (const platform::PlatformError& error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
