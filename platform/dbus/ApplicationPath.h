#pragma once

#include <string>

namespace platform {

// The object a program registered on the session bus under its application
// id exports org.freedesktop.Application at: the id with its dots as slashes
// and its dashes as underscores ("org.example.App" → "/org/example/App").
inline std::string applicationObjectPath(const std::string& applicationId)
{
    std::string path = "/";
    for (const char c : applicationId)
        path += c == '.' ? '/' : c == '-' ? '_' : c;
    return path;
}

inline constexpr char ApplicationInterface[] = "org.freedesktop.Application";

} // namespace platform
