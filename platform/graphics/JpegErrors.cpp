/*
 * Makes libjpeg's fatal errors jump to the caller's setjmp and silences its other messages.
 */
#include "JpegErrors.h"

#include "Texts.h"

namespace platform {

namespace {

void jumpBack(j_common_ptr cinfo)
{
    // The cast holds because pub is the first member, so err points at the whole manager.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void dropMessage(j_common_ptr, int) {}
void dropOutput(j_common_ptr) {}

} // namespace

jpeg_error_mgr* useJpegErrors(JpegErrorManager& errors)
{
    jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpBack;
    errors.pub.emit_message = dropMessage;
    errors.pub.output_message = dropOutput;
    return &errors.pub;
}

QString jpegErrorText(int messageCode)
{
    return texts::jpegError(messageCode);
}

} // namespace platform
