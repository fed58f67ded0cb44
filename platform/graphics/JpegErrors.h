#pragma once

#include <QString>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

namespace platform {

// libjpeg reports a fatal error by calling error_exit, which must not return;
// the default one ends the process. This manager jumps back to the caller's
// setjmp on `jump` instead, and the caller reads the library's message code
// from `pub.msg_code`. Warnings and trace messages go nowhere.
struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// Sets up `errors`; the result goes into the library object's `err`.
jpeg_error_mgr* useJpegErrors(JpegErrorManager& errors);

// The program's one form for every failure of the JPEG library.
QString jpegErrorText(int messageCode);

} // namespace platform
