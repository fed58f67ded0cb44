#pragma once

#include "screen/ScreenSource.h"

#include <chrono>
#include <functional>

// A screen that shows a picture of the test's choosing, and records its grabs:
// how many, of what, and when the last was read.
class FakeScreen : public platform::ScreenSource {
public:
    explicit FakeScreen(platform::Bitmap picture, QPoint primaryAt = QPoint(0, 0))
        : m_picture(std::move(picture))
        , m_primaryAt(primaryAt)
    {
    }

    QRect primaryMonitor() override { return QRect(m_primaryAt, m_picture.size()); }
    QSize virtualDesktop() override { return m_picture.size() + QSize(m_primaryAt.x(), m_primaryAt.y()); }
    platform::PixelFormat pixelFormat() override { return m_picture.format(); }
    platform::Bitmap grab(const QRect& rect) override
    {
        ++grabs;
        lastRect = rect;
        lastGrabAt = std::chrono::steady_clock::now();
        if (failWith)
            failWith();
        return m_picture.cut(rect.translated(-m_primaryAt));
    }

    int grabs = 0;
    QRect lastRect;
    std::chrono::steady_clock::time_point lastGrabAt;
    std::function<void()> failWith; // throw from here to make the grab fail

private:
    platform::Bitmap m_picture;
    QPoint m_primaryAt;
};
