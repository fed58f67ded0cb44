#pragma once

#include <cstdlib>
#include <memory>

namespace platform {

// What xcb hands over to be freed by the caller (a reply, an error), freed
// when its holder goes.
struct XcbFree {
    void operator()(void* data) const { std::free(data); }
};

template <typename Reply>
using XcbReply = std::unique_ptr<Reply, XcbFree>;

// Takes over a reply or error as xcb returned it; null stays null.
template <typename Reply>
XcbReply<Reply> xcbReply(Reply* reply)
{
    return XcbReply<Reply>(reply);
}

} // namespace platform
