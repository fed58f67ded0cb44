// pintravo_shot: whole-screen shots into files, for timing against other
// screenshot tools. It grabs the primary monitor with the capture command's
// screen grab and writes the picture with the save command's encoders and
// file writer, and does nothing else: no window, no application object, no
// event loop.
//
//   pintravo_shot FILE.jpg          one shot as JPEG, quality 90 (the save command's)
//   pintravo_shot --bmp FILE.bmp    one shot as BMP, the display's own bits per pixel
//   pintravo_shot --serve           resident, as the program is when the user captures:
//                                   each line "jpeg FILE" or "bmp FILE" on stdin makes one
//                                   shot and answers "ok MILLISECONDS" (or "error TEXT")
//   pintravo_shot --version         says what it is and ends: its start-up alone
//
// A single shot exits 0 once the file is in place, 1 with the failure's text
// on stderr.
#include "core/PlatformError.h"
#include "graphics/BmpFile.h"
#include "graphics/JpegImage.h"
#include "x11/XcbScreen.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void shot(platform::XcbScreen& screen, bool bmp, const QString& fileName)
{
    const platform::Bitmap grab = screen.grabPrimaryMonitor();
    if (bmp) {
        platform::saveBmpFile(grab, fileName);
    } else {
        platform::TJPEGImage jpeg;
        jpeg.Assign(grab);
        jpeg.SaveToFile(fileName);
    }
}

int serve()
{
    platform::XcbScreen screen;
    std::string line;
    while (std::getline(std::cin, line)) {
        const size_t space = line.find(' ');
        const std::string kind = line.substr(0, space);
        if (space == std::string::npos || (kind != "jpeg" && kind != "bmp")) {
            std::cout << "error expected \"jpeg FILE\" or \"bmp FILE\"" << std::endl;
            continue;
        }
        const auto start = std::chrono::steady_clock::now();
        try {
            shot(screen, kind == "bmp", QString::fromLocal8Bit(line.substr(space + 1)));
        } catch (const platform::PlatformError& error) {
            std::cout << "error " << error.message().toLocal8Bit().constData() << std::endl;
            continue;
        }
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        std::cout << "ok " << took.count() << std::endl;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 2 && std::strcmp(argv[1], "--serve") == 0)
            return serve();
        if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
            std::printf("pintravo_shot: Pintravo's screen grab and picture files, Qt %s\n", qVersion());
            return 0;
        }
        const bool bmp = argc == 3 && std::strcmp(argv[1], "--bmp") == 0;
        if (argc != 2 + (bmp ? 1 : 0) || argv[argc - 1][0] == '-') {
            std::fprintf(stderr, "usage: %s [--bmp] FILE | --serve | --version\n", argv[0]);
            return 2;
        }
        platform::XcbScreen screen; // the display in $DISPLAY
        shot(screen, bmp, QString::fromLocal8Bit(argv[argc - 1]));
    } catch (const platform::PlatformError& error) {
        std::fprintf(stderr, "pintravo_shot: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
